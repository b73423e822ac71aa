<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TarnApplication</name>
    <message>
        <source>Cannot create an instance of %1.</source>
        <translation>Es kann keine Instanz von %1 erzeugt werden.</translation>
    </message>
    <message>
        <source>No server status updates received in %1 seconds.</source>
        <translation>Seit %1 Sekunden keine Statusmeldungen vom Server erhalten.</translation>
    </message>
    <message>
        <source>Failure in communication between client and server.</source>
        <translation>Fehler in der Kommunikation zwischen Client und Server.</translation>
    </message>
    <message>
        <source>The clock skew between this computer and the server is %1 seconds.</source>
        <translation>Die Uhren dieses Rechners und des Servers weichen um %1 Sekunden voneinander ab.</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>Undefiniert</translation>
    </message>
    <message>
        <source>No output</source>
        <translation>Kein Ausgang</translation>
    </message>
    <message>
        <source>just now</source>
        <translation>gerade eben</translation>
    </message>
    <message>
        <source>%1 min ago</source>
        <translation>vor %1 min</translation>
    </message>
    <message>
        <source>%1 h ago</source>
        <translation>vor %1 h</translation>
    </message>
    <message>
        <source>%1 d ago</source>
        <translation>vor %1 d</translation>
    </message>
</context>
</TS>
