-- Sample format: milling programs that announce every tool with a comment line before the
-- change, "(TOOL 2 - 12MM 3FL FLAT ENDMILL - DIA 12. - H2 - D2)", and stop after each tool
-- with M01. A tool sequence runs from that comment line to the optional stop; the header
-- carries program name, date, material and stock as "(KEY - value)" comments.
BEGIN;

INSERT INTO FormatSettings (FormatName, StartofTool, StartContains, StartNotContain,
  EndofTool, EndContains, EndNotContain, SkipLines, SkipAfterM30, DefaultPicturePath,
  TestFile, ReportFile)
VALUES ('Mill - Tool Comment Lines', '(TOOL ', '', '',
  'M01;M30', '', '', '', 1, '',
  'O2002-COVER.nc', 'setup-mill-comment-lines.fr3');

INSERT INTO ToolSettings (FormatName, ReportField, Description, SeqOrder, BeginText,
  IncludeBeginText, Contains, NotContain, EndText, IncludeEndText, FirstOnly, UniqueOnly,
  DataLinkDSN, DataLinkSQL) VALUES
('Mill - Tool Comment Lines', 'Tool', 'Tool', 1, '(TOOL ', 0, '', '', ' - ', 0, 1, 0, '', ''),
('Mill - Tool Comment Lines', 'Description', 'Description', 2, ' - ', 0, '(TOOL ', '', ' - DIA', 0, 1, 0, '', ''),
('Mill - Tool Comment Lines', 'Diameter', 'Diameter', 3, 'DIA ', 0, '(TOOL ', '', ' - H', 0, 1, 0, '', ''),
('Mill - Tool Comment Lines', 'Length_Offset', 'Length Offset', 4, 'H', 0, 'G43', '', '', 0, 1, 0, '', ''),
('Mill - Tool Comment Lines', 'Radius_Offset', 'Radius Offset', 5, 'D', 0, 'G41;G42', '', '', 0, 0, 1, '', ''),
('Mill - Tool Comment Lines', 'Speed', 'Speed', 6, 'S', 0, 'M3;M03;M4;M04', '', '', 0, 0, 1, '', ''),
('Mill - Tool Comment Lines', 'Feeds', 'Feeds', 7, 'F', 0, '', '(', '', 0, 0, 1, '', ''),
('Mill - Tool Comment Lines', 'Picture', 'Picture', 8, '(PIC ', 0, '', '', ')', 0, 1, 0, '', '');

INSERT INTO SingleSettings (FormatName, ReportField, Description, SeqOrder, BeginText,
  IncludeBeginText, Contains, NotContain, EndText, IncludeEndText, DataLinkDSN, DataLinkSQL) VALUES
('Mill - Tool Comment Lines', 'Program_Number', 'Program Number', 1, 'O', 1, '', '(', '', 0, '', ''),
('Mill - Tool Comment Lines', 'Program_Name', 'Program Name', 2, '(PROGRAM NAME - ', 0, '', '', ')', 0, '', ''),
('Mill - Tool Comment Lines', 'Programmed', 'Programmed', 3, '(DATE=DD-MM-YY - ', 0, '', '', ' TIME', 0, '', ''),
('Mill - Tool Comment Lines', 'Material', 'Material', 4, '(MATERIAL - ', 0, '', '', ')', 0, '', ''),
('Mill - Tool Comment Lines', 'Stock', 'Stock', 5, '(STOCK - ', 0, '', '', ')', 0, '', ''),
('Mill - Tool Comment Lines', 'Work_Zero', 'Work Zero', 6, '(WORK ZERO - ', 0, '', '', ')', 0, '', '');

INSERT INTO ListSettings (FormatName, ReportField, Description, SeqOrder, BeginText,
  IncludeBeginText, Contains, NotContain, EndText, IncludeEndText) VALUES
('Mill - Tool Comment Lines', 'Comments', 'Comments', 1, '(', 1, '', '(PIC ', ')', 1);

COMMIT;
