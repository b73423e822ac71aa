<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>Tarn</name>
    <message>
        <source>Dark</source>
        <translation>Tumma</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Vaalea</translation>
    </message>
    <message>
        <source>Mixed</source>
        <translation>Sekalainen</translation>
    </message>
    <message>
        <source>Forces discarding</source>
        <translation>Pakottaa hylkäämään</translation>
    </message>
    <message>
        <source>Discarded</source>
        <translation>Hylätty</translation>
    </message>
    <message>
        <source>Numerical data stored</source>
        <translation>Numeeriset tiedot tallennetaan</translation>
    </message>
    <message>
        <source>Numerical data and image stored</source>
        <translation>Numeeriset tiedot ja kuva tallennetaan</translation>
    </message>
</context>
<context>
    <name>TarnClassInfo</name>
    <message>
        <source>Undefined</source>
        <translation>Määrittelemätön</translation>
    </message>
</context>
<context>
    <name>TarnImageObservation</name>
    <message>
        <source>Could not decode %1.</source>
        <translation>Kohdetta %1 ei voitu purkaa.</translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation>Kohdetta %1 ei voitu lukea: %2</translation>
    </message>
</context>
<context>
    <name>TarnOutputInfo</name>
    <message>
        <source>Undefined</source>
        <translation>Määrittelemätön</translation>
    </message>
</context>
</TS>
