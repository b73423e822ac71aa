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
    <name>DefectImageDisplay</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>General information</source>
        <translation>Yleistiedot</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Aika:</translation>
    </message>
    <message>
        <source>12:12:12</source>
        <translation>12:12:12</translation>
    </message>
    <message>
        <source>12 mins ago</source>
        <translation>12 min sitten</translation>
    </message>
    <message>
        <source>Acknowledgement:</source>
        <translation>Kuittaus:</translation>
    </message>
    <message>
        <source>Not required</source>
        <translation>Ei tarvita</translation>
    </message>
    <message>
        <source>Outputs:</source>
        <translation>Lähdöt:</translation>
    </message>
    <message>
        <source>1,2,3,4,5,6</source>
        <translation>1,2,3,4,5,6</translation>
    </message>
    <message>
        <source>Measurements</source>
        <translation>Mittaukset</translation>
    </message>
    <message>
        <source>To roll start:</source>
        <translation>Rullan alkuun:</translation>
    </message>
    <message>
        <source>1.0 m</source>
        <translation>1,0 m</translation>
    </message>
    <message>
        <source>To left edge:</source>
        <translation>Vasempaan reunaan:</translation>
    </message>
    <message>
        <source>1.0 mm</source>
        <translation>1,0 mm</translation>
    </message>
    <message>
        <source>on lane:</source>
        <translation>kaistalla:</translation>
    </message>
    <message>
        <source>To right edge:</source>
        <translation>Oikeaan reunaan:</translation>
    </message>
    <message>
        <source>Lane number:</source>
        <translation>Kaistan numero:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Shade class:</source>
        <translation>Sävyluokka:</translation>
    </message>
    <message>
        <source>Contrast:</source>
        <translation>Kontrasti:</translation>
    </message>
    <message>
        <source>10 %</source>
        <translation>10 %</translation>
    </message>
    <message>
        <source>Diameter:</source>
        <translation>Halkaisija:</translation>
    </message>
    <message>
        <source>Area:</source>
        <translation>Pinta-ala:</translation>
    </message>
    <message>
        <source>1.0 mm²</source>
        <translation>1,0 mm²</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Leveys:</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Pituus:</translation>
    </message>
    <message>
        <source>Aspect ratio:</source>
        <translation>Sivusuhde:</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Classes</source>
        <translation>Luokat</translation>
    </message>
</context>
<context>
    <name>DefectListWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
</context>
<context>
    <name>DefectWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Diameter:</source>
        <translation>Halkaisija:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Aika:</translation>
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
    <name>ProductChangeWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Product changed</source>
        <translation>Tuote vaihtui</translation>
    </message>
    <message>
        <source>24.6.2012 13:04:44</source>
        <translation>24.6.2012 13.04.44</translation>
    </message>
</context>
<context>
    <name>TarnApplication</name>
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
    <name>TarnDefectImageDisplay</name>
    <message>
        <source>No output</source>
        <translation>Ei lähtöä</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>Määrittelemätön</translation>
    </message>
</context>
<context>
    <name>TarnDefectImageReader</name>
    <message>
        <source>Could not decode %1.</source>
        <translation>Tiedostoa %1 ei voitu purkaa.</translation>
    </message>
</context>
<context>
    <name>TarnDefectLabel</name>
    <message>
        <source>Image not available</source>
        <translation>Kuvaa ei ole saatavilla</translation>
    </message>
</context>
<context>
    <name>TarnDefectListWidgetContent</name>
    <message>
        <source>No data to display.</source>
        <translation>Ei näytettäviä tietoja.</translation>
    </message>
    <message>
        <source>No data to display with selected filters.</source>
        <translation>Valituilla suodattimilla ei ole näytettäviä tietoja.</translation>
    </message>
</context>
<context>
    <name>TarnDefectMap</name>
    <message>
        <source>Remove</source>
        <translation>Poista</translation>
    </message>
    <message>
        <source>Whole product</source>
        <translation>Koko tuote</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Mukautettu</translation>
    </message>
    <message>
        <source>Lanes</source>
        <translation>Kaistat</translation>
    </message>
    <message>
        <source>%L1 m</source>
        <translation>%L1 m</translation>
    </message>
    <message>
        <source>%L1 km</source>
        <translation>%L1 km</translation>
    </message>
    <message>
        <source>%L1 ft</source>
        <translation>%L1 ft</translation>
    </message>
</context>
<context>
    <name>TarnDefectMapTooltipItem</name>
    <message>
        <source>Undefined</source>
        <translation>Määrittelemätön</translation>
    </message>
    <message>
        <source>Image not available</source>
        <translation>Kuvaa ei ole saatavilla</translation>
    </message>
    <message>
        <source>Diameter:</source>
        <translation>Halkaisija:</translation>
    </message>
</context>
<context>
    <name>TarnDefectMapView</name>
    <message>
        <source>%1 m</source>
        <translation>%1 m</translation>
    </message>
</context>
<context>
    <name>TarnDefectWidget</name>
    <message>
        <source>Undefined</source>
        <translation>Määrittelemätön</translation>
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
    <name>TarnEngine</name>
    <message>
        <source>The engine cannot take a value of the type %1 for %2.</source>
        <translation>Tarkastuskone ei voi ottaa ominaisuudelle %2 tyypin %1 arvoa.</translation>
    </message>
</context>
<context>
    <name>TarnEngineConnection</name>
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
        <source>The engine at %1 is no inspection engine.</source>
        <translation>Osoitteessa %1 ei ole tarkastuskonetta.</translation>
    </message>
    <message>
        <source>Cannot start the engine %1: %2</source>
        <translation>Tarkastuskonetta %1 ei voi käynnistää: %2</translation>
    </message>
    <message>
        <source>Not connected to %1: %2</source>
        <translation>Ei yhteyttä kohteeseen %1: %2</translation>
    </message>
    <message>
        <source>Not connected to %1: %2 (%3 attempts since the last line)</source>
        <translation>Ei yhteyttä kohteeseen %1: %2 (%3 yritystä edellisen rivin jälkeen)</translation>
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
<context>
    <name>TarnImageViewportAdapter</name>
    <message>
        <source>Width:	%1
Length:	%2
Diagonal:	%3
Area:	%4</source>
        <translation>Leveys:	%1
Pituus:	%2
Lävistäjä:	%3
Pinta-ala:	%4</translation>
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
    <message>
        <source>Connected to %1 succesfully.</source>
        <translation>Yhteys kohteeseen %1 avattu.</translation>
    </message>
    <message>
        <source>Couldn&apos;t open database connection to %1</source>
        <translation>Tietokantayhteyttä kohteeseen %1 ei voitu avata</translation>
    </message>
    <message>
        <source>Database uri has not been set or it is incorrectly formatted.</source>
        <translation>Tietokannan osoitetta ei ole asetettu tai se on väärin muotoiltu.</translation>
    </message>
    <message>
        <source>Cannot open database connection &quot;%1&quot;</source>
        <translation>Tietokantayhteyttä ”%1” ei voi avata</translation>
    </message>
    <message>
        <source>There is no database driver available for &quot;%1&quot;</source>
        <translation>Kohteelle ”%1” ei ole tietokanta-ajuria</translation>
    </message>
    <message>
        <source>Cannot open database connection to %1/%2</source>
        <translation>Tietokantayhteyttä kohteeseen %1/%2 ei voi avata</translation>
    </message>
    <message>
        <source>Cannot create database driver for &quot;%1&quot;</source>
        <translation>Tietokanta-ajuria kohteelle ”%1” ei voi luoda</translation>
    </message>
    <message>
        <source>Failed SQL query: %1
	Error type: %2
	Error number: %3
	Error message: %4.</source>
        <translation>SQL-kysely epäonnistui: %1
	Virheen tyyppi: %2
	Virheen numero: %3
	Virheilmoitus: %4.</translation>
    </message>
    <message>
        <source>Couldn&apos;t read defects from database.</source>
        <translation>Vikoja ei voitu lukea tietokannasta.</translation>
    </message>
</context>
<context>
    <name>TarnProductInfoWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>General Information</source>
        <translation>Yleistiedot</translation>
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
        <source>Duration</source>
        <translation>Kesto</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Nopeus</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>Mitat</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Pituus</translation>
    </message>
    <message>
        <source>Total width</source>
        <translation>Kokonaisleveys</translation>
    </message>
    <message>
        <source>Effective width</source>
        <translation>Tehollinen leveys</translation>
    </message>
    <message>
        <source>Ignored margins</source>
        <translation>Ohitetut reunat</translation>
    </message>
    <message>
        <source>Averages</source>
        <translation>Keskiarvot</translation>
    </message>
    <message>
        <source>Defects/%0</source>
        <translation>Virheitä/%0</translation>
    </message>
    <message>
        <source>Clean streak</source>
        <translation>Virheetön matka</translation>
    </message>
    <message>
        <source>Defect classes</source>
        <translation>Virheluokat</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Yhteensä</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>The product you were looking at was deleted from the database.</source>
        <translation>Katsomasi tuote poistettiin tietokannasta.</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Tuntematon</translation>
    </message>
    <message>
        <source>Finished product</source>
        <translation>Valmis tuote</translation>
    </message>
    <message>
        <source>Current product</source>
        <translation>Nykyinen tuote</translation>
    </message>
    <message>
        <source>Unfinished</source>
        <translation>Kesken</translation>
    </message>
</context>
<context>
    <name>TarnTrendDisplay</name>
    <message>
        <source>Select X axis length</source>
        <translation>Valitse X-akselin pituus</translation>
    </message>
    <message>
        <source>Select Y axis length</source>
        <translation>Valitse Y-akselin pituus</translation>
    </message>
    <message>
        <source>Select measured quantity</source>
        <translation>Valitse mitattava suure</translation>
    </message>
    <message>
        <source>X axis
%1</source>
        <translation>X-akseli
%1</translation>
    </message>
    <message>
        <source>Y axis
%L1</source>
        <translation>Y-akseli
%L1</translation>
    </message>
    <message>
        <source>Defects /
%1</source>
        <translation>Virheet /
%1</translation>
    </message>
</context>
<context>
    <name>TarnTrendTypeSelectionDialog</name>
    <message>
        <source>Defects /
%L1 ft</source>
        <translation>Virheet /
%L1 ft</translation>
    </message>
    <message>
        <source>Defects /
%L1 m</source>
        <translation>Virheet /
%L1 m</translation>
    </message>
</context>
<context>
    <name>TarnXAxisSelectionDialog</name>
    <message>
        <source>%L1 ft</source>
        <translation>%L1 ft</translation>
    </message>
    <message>
        <source>%L1 m</source>
        <translation>%L1 m</translation>
    </message>
    <message>
        <source>%L1 km</source>
        <translation>%L1 km</translation>
    </message>
</context>
<context>
    <name>TrendDisplay</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
</context>
</TS>
