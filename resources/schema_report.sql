-- Report database Rap770.mdb: shipped empty and copied over Rap770stampe.mdb at each start.
-- Statements end with ';' at the end of a line; lines beginning with '--' are comments.

-- Before these tables the file receives a copy of each of the six declaration tables, made
-- from their CREATE TABLE statements in schema_main.sql: a print copies a declaration's rows
-- there column by column, by name.

-- Payments list of one declaration: one row per payment line with a tax code; Tiptrib "I" ST Erario,
-- "R" ST Regioni, "C" SV; Keyvers the running number of the line.
CREATE TABLE [Versame] (
    [Key770] INTEGER,
    [descrditta] TEXT(85),
    [Tiptrib] TEXT(1),
    [Keyvers] INTEGER,
    [MeseRif] TEXT(2),
    [annorif] TEXT(4),
    [Ritenut] DOUBLE,
    [CreRecu] DOUBLE,
    [Restitu] DOUBLE,
    [VerEcce] DOUBLE,
    [CreImpo] DOUBLE,
    [Versato] DOUBLE,
    [Interes] DOUBLE,
    [flRavved] TEXT(1),
    [note] TEXT(7),
    [Tesorer] TEXT(1),
    [codtrib] TEXT(16),
    [codregi] SMALLINT,
    [DataVers] DATETIME
);

-- Scratch tables of the payment-line rebuild, one row per carried line: STxxx001 to STxxx014
-- hold the line's columns (every column of the line is carried), Periodo the sort key yyyymm,
-- XXX the target line number. SeqErario serves ST Erario.
CREATE TABLE [SeqErario] (
    [Key770] INTEGER,
    [Modulo] SMALLINT,
    [ST001001] TEXT(16),
    [ST001002] SMALLINT,
    [STxxx001] TEXT(6),
    [Periodo] TEXT(6),
    [STxxx002] DOUBLE,
    [STxxx003] DOUBLE,
    [STxxx004] DOUBLE,
    [STxxx005] DOUBLE,
    [STxxx006] DOUBLE,
    [STxxx007] DOUBLE,
    [STxxx008] DOUBLE,
    [STxxx009] TEXT(1),
    [STxxx010] TEXT(16),
    [STxxx011] TEXT(16),
    [STxxx012] TEXT(1),
    [STxxx014] TEXT(8),
    [XXX] TEXT(3),
    [creaz] TEXT(1),
    [dataVariaz] DATETIME
);

-- ST Regioni: as SeqErario, with the region code in STxxx013.
CREATE TABLE [SeqRegioni] (
    [Key770] INTEGER,
    [Modulo] SMALLINT,
    [ST001001] TEXT(16),
    [ST001002] SMALLINT,
    [STxxx001] TEXT(6),
    [Periodo] TEXT(6),
    [STxxx002] DOUBLE,
    [STxxx003] DOUBLE,
    [STxxx004] DOUBLE,
    [STxxx005] DOUBLE,
    [STxxx006] DOUBLE,
    [STxxx007] DOUBLE,
    [STxxx008] DOUBLE,
    [STxxx009] TEXT(1),
    [STxxx010] TEXT(16),
    [STxxx011] TEXT(16),
    [STxxx012] TEXT(1),
    [STxxx013] SMALLINT,
    [STxxx014] TEXT(8),
    [XXX] TEXT(3),
    [creaz] TEXT(1),
    [dataVariaz] DATETIME
);

-- SV: as SeqErario with the prefix SV and the header cells SV001001, SV001002.
CREATE TABLE [SeqComuni] (
    [Key770] INTEGER,
    [Modulo] SMALLINT,
    [SV001001] TEXT(16),
    [SV001002] SMALLINT,
    [SVxxx001] TEXT(6),
    [Periodo] TEXT(6),
    [SVxxx002] DOUBLE,
    [SVxxx003] DOUBLE,
    [SVxxx004] DOUBLE,
    [SVxxx005] DOUBLE,
    [SVxxx006] DOUBLE,
    [SVxxx007] DOUBLE,
    [SVxxx008] DOUBLE,
    [SVxxx009] TEXT(1),
    [SVxxx010] TEXT(16),
    [SVxxx011] TEXT(16),
    [SVxxx012] TEXT(1),
    [SVxxx013] SMALLINT,
    [SVxxx014] TEXT(8),
    [XXX] TEXT(3),
    [creaz] TEXT(1),
    [dataVariaz] DATETIME
);
