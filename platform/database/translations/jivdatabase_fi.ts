<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>JivDatabaseOperation</name>
    <message>
        <source>Database uri has not been set or it is incorrectly formatted.</source>
        <translation>Tietokannan URI-osoitetta ei ole asetettu tai se on väärin muotoiltu.</translation>
    </message>
    <message>
        <source>Cannot set the time zone of the database session: %1</source>
        <translation>Tietokantaistunnon aikavyöhykettä ei voi asettaa: %1</translation>
    </message>
    <message>
        <source>Connected to %1 again.</source>
        <translation>Yhteys kohteeseen %1 palasi.</translation>
    </message>
    <message>
        <source>Cannot open database connection &quot;%1&quot;</source>
        <translation>Tietokantayhteyttä &quot;%1&quot; ei voi avata</translation>
    </message>
    <message>
        <source>There is no database driver available for &quot;%1&quot;</source>
        <translation>Kohteelle &quot;%1&quot; ei ole tietokanta-ajuria</translation>
    </message>
    <message>
        <source>Cannot create database driver for &quot;%1&quot;</source>
        <translation>Tietokanta-ajuria kohteelle &quot;%1&quot; ei voi luoda</translation>
    </message>
    <message>
        <source>Cannot open database connection to %1/%2</source>
        <translation>Tietokantayhteyttä kohteeseen %1/%2 ei voi avata</translation>
    </message>
    <message>
        <source>Failed SQL query: %1
	Error message: %2.</source>
        <translation>Epäonnistunut SQL-kysely: %1
	Virheilmoitus: %2.</translation>
    </message>
    <message>
        <source>The database statement failed: %1</source>
        <translation>Tietokantalause epäonnistui: %1</translation>
    </message>
</context>
</TS>
