<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>JivNetwork</name>
    <message>
        <source>%1 is larger than %2 bytes.</source>
        <translation>%1 on suurempi kuin %2 tavua.</translation>
    </message>
    <message>
        <source>Reading %1 was cancelled.</source>
        <translation>Kohteen %1 lukeminen peruttiin.</translation>
    </message>
    <message>
        <source>Could not store %1: %2</source>
        <translation>Kohdetta %1 ei voitu tallentaa: %2</translation>
    </message>
    <message>
        <source>Could not open %1: it is a folder.</source>
        <translation>Kohdetta %1 ei voitu avata: se on kansio.</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>Kohdetta %1 ei voitu avata: %2</translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation>Kohdetta %1 ei voitu lukea: %2</translation>
    </message>
    <message>
        <source>Could not read %1: a request header field is malformed.</source>
        <translation>Kohdetta %1 ei voitu lukea: pyynnön otsakekenttä on virheellinen.</translation>
    </message>
    <message>
        <source>Could not read %1: the address is malformed.</source>
        <translation>Kohdetta %1 ei voitu lukea: osoite on virheellinen.</translation>
    </message>
    <message>
        <source>Could not read %1: the server did not answer in time.</source>
        <translation>Kohdetta %1 ei voitu lukea: palvelin ei vastannut ajoissa.</translation>
    </message>
    <message>
        <source>Could not read %1: the server sent a bad chunk.</source>
        <translation>Kohdetta %1 ei voitu lukea: palvelin lähetti virheellisen lohkon.</translation>
    </message>
    <message>
        <source>Could not read %1: the answer is not HTTP.</source>
        <translation>Kohdetta %1 ei voitu lukea: vastaus ei ole HTTP:tä.</translation>
    </message>
    <message>
        <source>Could not read %1: the server answered %2 %3.</source>
        <translation>Kohdetta %1 ei voitu lukea: palvelin vastasi %2 %3.</translation>
    </message>
    <message>
        <source>Could not read %1: no device to store it in.</source>
        <translation>Kohdetta %1 ei voitu lukea: ei laitetta, johon sen voisi tallentaa.</translation>
    </message>
    <message>
        <source>Could not read %1: addresses of this kind are not supported.</source>
        <translation>Kohdetta %1 ei voitu lukea: tällaisia osoitteita ei tueta.</translation>
    </message>
</context>
</TS>
