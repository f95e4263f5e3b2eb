-- Report database Rap770.mdb (placeholder subset; the full schema follows).
CREATE TABLE [Versame] ([Key770] INTEGER);
