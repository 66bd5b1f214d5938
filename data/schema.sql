-- Settings database of QurLex. Every column but ID accepts NULL: a new format row starts
-- with its name only. Booleans are stored as integers 0/1.
CREATE TABLE IF NOT EXISTS FormatSettings (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  FormatName TEXT,
  StartofTool TEXT,
  StartContains TEXT,
  StartNotContain TEXT,
  EndofTool TEXT,
  EndContains TEXT,
  EndNotContain TEXT,
  SkipLines TEXT,
  SkipAfterM30 INTEGER,
  DefaultPicturePath TEXT,
  TestFile TEXT,
  ReportFile TEXT
);

CREATE TABLE IF NOT EXISTS ToolSettings (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  FormatName TEXT,
  ReportField TEXT,
  Description TEXT,
  SeqOrder INTEGER,
  BeginText TEXT,
  IncludeBeginText INTEGER,
  Contains TEXT,
  NotContain TEXT,
  EndText TEXT,
  IncludeEndText INTEGER,
  FirstOnly INTEGER,
  UniqueOnly INTEGER,
  DataLinkDSN TEXT,
  DataLinkSQL TEXT
);

CREATE TABLE IF NOT EXISTS SingleSettings (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  FormatName TEXT,
  ReportField TEXT,
  Description TEXT,
  SeqOrder INTEGER,
  BeginText TEXT,
  IncludeBeginText INTEGER,
  Contains TEXT,
  NotContain TEXT,
  EndText TEXT,
  IncludeEndText INTEGER,
  DataLinkDSN TEXT,
  DataLinkSQL TEXT
);

CREATE TABLE IF NOT EXISTS ListSettings (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  FormatName TEXT,
  ReportField TEXT,
  Description TEXT,
  SeqOrder INTEGER,
  BeginText TEXT,
  IncludeBeginText INTEGER,
  Contains TEXT,
  NotContain TEXT,
  EndText TEXT,
  IncludeEndText INTEGER
);

CREATE INDEX IF NOT EXISTS ToolSettingsFormat ON ToolSettings(FormatName);
CREATE INDEX IF NOT EXISTS SingleSettingsFormat ON SingleSettings(FormatName);
CREATE INDEX IF NOT EXISTS ListSettingsFormat ON ListSettings(FormatName);
