-- Main database TelvaroDB.mdb (placeholder subset; the full schema follows).
CREATE TABLE [Accesso] ([versione] DOUBLE);
CREATE TABLE [MyParametri] ([mykey] INTEGER PRIMARY KEY, [DataInvioDB] TEXT(20), [MessaggioInvioDB] BOOLEAN);
CREATE TABLE [770Testa] ([Key770] INTEGER PRIMARY KEY, [NumInvio] SMALLINT, [CodFiscDichiarante] TEXT(16));
INSERT INTO [Accesso] ([versione]) VALUES (3);
INSERT INTO [MyParametri] ([mykey], [DataInvioDB], [MessaggioInvioDB]) VALUES (1, NULL, 0);
