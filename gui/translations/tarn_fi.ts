<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>ClassButton</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
</context>
<context>
    <name>ClassLabel</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
</context>
<context>
    <name>ColorButton</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
</context>
<context>
    <name>ConfirmWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>Valintaikkuna</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Otsikko</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Poista</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Peruuta</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Ei</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Kyllä</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ImageControlFrame</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>=</source>
        <translation>=</translation>
    </message>
</context>
<context>
    <name>NameSelector</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nimi:</translation>
    </message>
</context>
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
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>CLASS</source>
        <translation>LUOKKA</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Tuntematon</translation>
    </message>
</context>
<context>
    <name>TarnDialog</name>
    <message>
        <source>Qualon</source>
        <translation>Qualon</translation>
    </message>
</context>
<context>
    <name>TarnExportThread</name>
    <message>
        <source>Could not write csv file %1.</source>
        <translation>CSV-tiedostoa %1 ei voitu kirjoittaa.</translation>
    </message>
    <message>
        <source>Product code</source>
        <translation>Tuotekoodi</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Alkuaika</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Loppuaika</translation>
    </message>
    <message>
        <source>Defect count</source>
        <translation>Virheiden määrä</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Pituus</translation>
    </message>
    <message>
        <source>Defect class</source>
        <translation>Virheluokka</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Aika</translation>
    </message>
    <message>
        <source>X (mm)</source>
        <translation>X (mm)</translation>
    </message>
    <message>
        <source>Y (mm)</source>
        <translation>Y (mm)</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Koko</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>Määrittelemätön</translation>
    </message>
    <message>
        <source>Could not write pdf file %1.</source>
        <translation>PDF-tiedostoa %1 ei voitu kirjoittaa.</translation>
    </message>
    <message>
        <source>Could not print %1.</source>
        <translation>Kohdetta %1 ei voitu tulostaa.</translation>
    </message>
</context>
<context>
    <name>TarnGui</name>
    <message>
        <source>Not required</source>
        <translation>Ei tarvita</translation>
    </message>
    <message>
        <source>Not acknowledged</source>
        <translation>Kuittaamatta</translation>
    </message>
    <message>
        <source>Acknowledged</source>
        <translation>Kuitattu</translation>
    </message>
    <message>
        <source>No output</source>
        <translation>Ei lähtöä</translation>
    </message>
    <message>
        <source>Image %1 saved succesfully.</source>
        <translation>Kuva %1 tallennettiin.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the image %1.</source>
        <translation>Kuvaa %1 ei voitu tallentaa.</translation>
    </message>
</context>
<context>
    <name>TarnLanesFrame</name>
    <message>
        <source>Click here to add lanes.</source>
        <translation>Lisää kaistoja napsauttamalla tästä.</translation>
    </message>
    <message>
        <source>Search area</source>
        <translation>Hakualue</translation>
    </message>
    <message>
        <source>Width of calibration target</source>
        <translation>Kalibrointikohteen leveys</translation>
    </message>
</context>
<context>
    <name>TarnObservationModel</name>
    <message>
        <source>%1 observations were dropped because the input buffer was full.</source>
        <translation>%1 havaintoa hylättiin, koska syöttöpuskuri oli täynnä.</translation>
    </message>
    <message>
        <source>Tried to add an observation with an invalid identifier (product id %1, index %2).</source>
        <translation>Yritettiin lisätä havainto, jonka tunniste on virheellinen (tuotetunnus %1, indeksi %2).</translation>
    </message>
</context>
</TS>
