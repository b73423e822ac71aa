<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>JivDatabaseOperation</name>
    <message>
        <source>Database uri has not been set or it is incorrectly formatted.</source>
        <translation>Die Datenbank-URI ist nicht gesetzt oder falsch formatiert.</translation>
    </message>
    <message>
        <source>Cannot set the time zone of the database session: %1</source>
        <translation>Die Zeitzone der Datenbanksitzung kann nicht gesetzt werden: %1</translation>
    </message>
    <message>
        <source>Connected to %1 again.</source>
        <translation>Wieder mit %1 verbunden.</translation>
    </message>
    <message>
        <source>Cannot open database connection &quot;%1&quot;</source>
        <translation>Die Datenbankverbindung &quot;%1&quot; kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>There is no database driver available for &quot;%1&quot;</source>
        <translation>Für &quot;%1&quot; ist kein Datenbanktreiber verfügbar</translation>
    </message>
    <message>
        <source>Cannot create database driver for &quot;%1&quot;</source>
        <translation>Der Datenbanktreiber für &quot;%1&quot; kann nicht erzeugt werden</translation>
    </message>
    <message>
        <source>Cannot open database connection to %1/%2</source>
        <translation>Die Datenbankverbindung zu %1/%2 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Failed SQL query: %1
	Error message: %2.</source>
        <translation>Fehlgeschlagene SQL-Abfrage: %1
	Fehlermeldung: %2.</translation>
    </message>
    <message>
        <source>The database statement failed: %1</source>
        <translation>Die Datenbankanweisung ist fehlgeschlagen: %1</translation>
    </message>
</context>
</TS>
