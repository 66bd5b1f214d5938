-- Sample format: milling programs from a CAM post-processor that writes the tool's description
-- and size as a comment on the tool-change line ("N30 T1 M6 (10MM FLAT ENDMILL 3FL CARBIDE)"),
-- with a tool list of "(T1 D=10. CR=0. - ZMIN=-12. - FLAT END MILL)" lines in the header.
-- A tool sequence runs from the tool change (M6 after the first M of the line, so M06 counts
-- too) to the spindle stop; the picture of a tool is named by a "(PIC name)" line after it.
BEGIN;

INSERT INTO FormatSettings (FormatName, StartofTool, StartContains, StartNotContain,
  EndofTool, EndContains, EndNotContain, SkipLines, SkipAfterM30, DefaultPicturePath,
  TestFile, ReportFile)
VALUES ('Mill - CAM Post Comments', '^M6', 'T', '',
  'M5;M05;M30', '', '', '', 1, '',
  'O1001-BRACKET.nc', 'setup-mill-cam-post.fr3');

INSERT INTO ToolSettings (FormatName, ReportField, Description, SeqOrder, BeginText,
  IncludeBeginText, Contains, NotContain, EndText, IncludeEndText, FirstOnly, UniqueOnly,
  DataLinkDSN, DataLinkSQL) VALUES
('Mill - CAM Post Comments', 'Tool', 'Tool', 1, 'T', 0, 'M6;M06', '', '', 0, 1, 0, '', ''),
('Mill - CAM Post Comments', 'Description', 'Description', 2, '(', 0, 'M6;M06', '', ')', 0, 1, 0, '', ''),
('Mill - CAM Post Comments', 'Length_Offset', 'Length Offset', 3, 'H', 0, 'G43', '', '', 0, 1, 0, '', ''),
('Mill - CAM Post Comments', 'Radius_Offset', 'Radius Offset', 4, 'D', 0, 'G41;G42', '', '', 0, 0, 1, '', ''),
('Mill - CAM Post Comments', 'Speed', 'Speed', 5, 'S', 0, 'M3;M03;M4;M04', '', '', 0, 0, 1, '', ''),
('Mill - CAM Post Comments', 'Feeds', 'Feeds', 6, 'F', 0, '', '(', '', 0, 0, 1, '', ''),
('Mill - CAM Post Comments', 'Picture', 'Picture', 7, '(PIC ', 0, '', '', ')', 0, 1, 0, '', '');

INSERT INTO SingleSettings (FormatName, ReportField, Description, SeqOrder, BeginText,
  IncludeBeginText, Contains, NotContain, EndText, IncludeEndText, DataLinkDSN, DataLinkSQL) VALUES
('Mill - CAM Post Comments', 'Program_Number', 'Program Number', 1, 'O', 1, '', '', ' ', 0, '', ''),
('Mill - CAM Post Comments', 'Program_Name', 'Program Name', 2, '(', 0, '', '', ')', 0, '', '');

INSERT INTO ListSettings (FormatName, ReportField, Description, SeqOrder, BeginText,
  IncludeBeginText, Contains, NotContain, EndText, IncludeEndText) VALUES
('Mill - CAM Post Comments', 'Comments', 'Comments', 1, '(', 1, '', '(PIC ', ')', 1);

COMMIT;
