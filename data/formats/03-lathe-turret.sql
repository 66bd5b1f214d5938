-- Sample format: lathe programs that call a turret station and its offset with a four-digit
-- T word on a line of its own ("N40 T0101"), followed by a comment with the operation and
-- the insert. A tool sequence runs from the T line to the optional stop (M1) or the end.
-- Tool and offset numbers are cut positionally: "T@@" takes the two characters after the T,
-- "T&&@@" skips two and takes the next two.
BEGIN;

INSERT INTO FormatSettings (FormatName, StartofTool, StartContains, StartNotContain,
  EndofTool, EndContains, EndNotContain, SkipLines, SkipAfterM30, DefaultPicturePath,
  TestFile, ReportFile)
VALUES ('Lathe - Turret T0101', 'T0;T1', '', '(',
  'M1;M01;M30', '', '(', '', 1, '',
  'O3003-SHAFT.nc', 'setup-lathe-turret.fr3');

INSERT INTO ToolSettings (FormatName, ReportField, Description, SeqOrder, BeginText,
  IncludeBeginText, Contains, NotContain, EndText, IncludeEndText, FirstOnly, UniqueOnly,
  DataLinkDSN, DataLinkSQL) VALUES
('Lathe - Turret T0101', 'Tool', 'Tool', 1, 'T@@', 0, '', '(', '', 0, 1, 0, '', ''),
('Lathe - Turret T0101', 'Offset', 'Offset', 2, 'T&&@@', 0, '', '(', '', 0, 1, 0, '', ''),
('Lathe - Turret T0101', 'Description', 'Description', 3, '(', 0, '', '(PIC ', ')', 0, 1, 0, '', ''),
('Lathe - Turret T0101', 'Surface_Speed', 'Surface Speed', 4, 'S', 0, 'G96', '', '', 0, 0, 1, '', ''),
('Lathe - Turret T0101', 'Spindle_RPM', 'Spindle RPM', 5, 'S', 0, 'G97', '', '', 0, 0, 1, '', ''),
('Lathe - Turret T0101', 'Feeds', 'Feeds', 6, 'F', 0, '', '(', '', 0, 0, 1, '', ''),
('Lathe - Turret T0101', 'Picture', 'Picture', 7, '(PIC ', 0, '', '', ')', 0, 1, 0, '', '');

INSERT INTO SingleSettings (FormatName, ReportField, Description, SeqOrder, BeginText,
  IncludeBeginText, Contains, NotContain, EndText, IncludeEndText, DataLinkDSN, DataLinkSQL) VALUES
('Lathe - Turret T0101', 'Program_Number', 'Program Number', 1, 'O', 1, '', '', ' ', 0, '', ''),
('Lathe - Turret T0101', 'Program_Name', 'Program Name', 2, '(', 0, '', '', ')', 0, '', ''),
('Lathe - Turret T0101', 'Material', 'Material', 3, '(MATERIAL - ', 0, '', '', ')', 0, '', ''),
('Lathe - Turret T0101', 'Chucking', 'Chucking', 4, '(CHUCK - ', 0, '', '', ')', 0, '', ''),
('Lathe - Turret T0101', 'Max_Spindle', 'Max Spindle', 5, 'S', 0, 'G50', '', '', 0, '', '');

INSERT INTO ListSettings (FormatName, ReportField, Description, SeqOrder, BeginText,
  IncludeBeginText, Contains, NotContain, EndText, IncludeEndText) VALUES
('Lathe - Turret T0101', 'Comments', 'Comments', 1, '(', 1, '', '(PIC ', ')', 1);

COMMIT;
