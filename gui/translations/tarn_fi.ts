<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>TarnApplication</name>
    <message>
        <source>Cannot create an instance of %1.</source>
        <translation>Luokan %1 ilmentymää ei voi luoda.</translation>
    </message>
    <message>
        <source>No server status updates received in %1 seconds.</source>
        <translation>Palvelimelta ei ole saatu tilatietoja %1 sekuntiin.</translation>
    </message>
    <message>
        <source>Failure in communication between client and server.</source>
        <translation>Asiakkaan ja palvelimen välinen tiedonsiirto epäonnistui.</translation>
    </message>
    <message>
        <source>The clock skew between this computer and the server is %1 seconds.</source>
        <translation>Tämän tietokoneen ja palvelimen kellot eroavat %1 sekuntia.</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>Määrittelemätön</translation>
    </message>
    <message>
        <source>No output</source>
        <translation>Ei lähtöä</translation>
    </message>
    <message>
        <source>just now</source>
        <translation>juuri nyt</translation>
    </message>
    <message>
        <source>%1 min ago</source>
        <translation>%1 min sitten</translation>
    </message>
    <message>
        <source>%1 h ago</source>
        <translation>%1 h sitten</translation>
    </message>
    <message>
        <source>%1 d ago</source>
        <translation>%1 pv sitten</translation>
    </message>
</context>
</TS>
