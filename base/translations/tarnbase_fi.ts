<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>TarnDatabaseSender</name>
    <message>
        <source>Lost the database connection to %1: %2. What is not stored waits for the database.</source>
        <translation>Tietokantayhteys kohteeseen %1 katkesi: %2. Tallentamaton tieto odottaa tietokantaa.</translation>
    </message>
    <message>
        <source>The database writer stores only in PostgreSQL (&quot;psql://&quot;), not in &quot;%1&quot;.</source>
        <translation>Tietokantakirjoitin tallentaa vain PostgreSQL:ään (&quot;psql://&quot;), ei kohteeseen &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Cannot open database connection to %1/%2</source>
        <translation>Tietokantayhteyttä kohteeseen %1/%2 ei voi avata</translation>
    </message>
    <message>
        <source>Connected to %1 again.</source>
        <translation>Yhteys kohteeseen %1 palasi.</translation>
    </message>
    <message>
        <source>Failed SQL query: %1
	Error message: %2.</source>
        <translation>Epäonnistunut SQL-kysely: %1
	Virheilmoitus: %2.</translation>
    </message>
</context>
<context>
    <name>TarnDatabaseWriter</name>
    <message>
        <source>The database took nothing for %1 ms. Not stored in the database: %2 defects and %3 products in all.</source>
        <translation>Tietokanta ei ottanut mitään vastaan %1 ms:iin. Tietokantaan tallentamatta: yhteensä %2 vikaa ja %3 tuotetta.</translation>
    </message>
</context>
<context>
    <name>TarnDefectImageStore</name>
    <message>
        <source>Image writer failed to convert defect image to a QImage.</source>
        <translation>Kuvankirjoitin ei pystynyt muuntamaan vikakuvaa QImage-kuvaksi.</translation>
    </message>
    <message>
        <source>Failed to write image.</source>
        <translation>Kuvan kirjoittaminen epäonnistui.</translation>
    </message>
</context>
<context>
    <name>TarnDetectionJoiner</name>
    <message>
        <source>Delay cannot be disabled if the sync input is not connected.</source>
        <translation>Viivettä ei voi poistaa käytöstä, jos tahdistustuloa ei ole kytketty.</translation>
    </message>
</context>
<context>
    <name>TarnEdgeDetector</name>
    <message>
        <source>Unrecognized image type (0x%1) in observation.</source>
        <translation>Tuntematon kuvatyyppi (0x%1) havainnossa.</translation>
    </message>
    <message>
        <source>Edge tracker limits are incorrectly set.</source>
        <translation>Reunanseurannan rajat on asetettu väärin.</translation>
    </message>
</context>
<context>
    <name>TarnImageMeasure</name>
    <message>
        <source>Cannot change measure while the operation is running.</source>
        <translation>Mittaa ei voi vaihtaa operaation ollessa käynnissä.</translation>
    </message>
    <message>
        <source>The provided measure has an invalid interface.</source>
        <translation>Annetulla mitalla on virheellinen rajapinta.</translation>
    </message>
</context>
<context>
    <name>TarnImageOverlapper</name>
    <message>
        <source>Unrecognized image type (0x%1) in observation.</source>
        <translation>Tuntematon kuvatyyppi (0x%1) havainnossa.</translation>
    </message>
</context>
<context>
    <name>TarnImageSource</name>
    <message>
        <source>Region-of-interest (%1,%2,%3,%4) doesn&apos;t fit into frame size (%5 x %6)</source>
        <translation>Tarkastelualue (%1,%2,%3,%4) ei mahdu kuvan kokoon (%5 x %6)</translation>
    </message>
    <message>
        <source>The pixel height %1 mm cannot be used with the constant speed %2 m/s.</source>
        <translation>Pikselin korkeutta %1 mm ei voi käyttää vakionopeudella %2 m/s.</translation>
    </message>
</context>
<context>
    <name>TarnImageWriterThread</name>
    <message>
        <source>Refusing to write a huge image.</source>
        <translation>Valtavaa kuvaa ei kirjoiteta.</translation>
    </message>
    <message>
        <source>Too many images in write queue.</source>
        <translation>Kirjoitusjonossa on liian monta kuvaa.</translation>
    </message>
    <message>
        <source>Too much image data for a product.</source>
        <translation>Liikaa kuvadataa yhdelle tuotteelle.</translation>
    </message>
    <message>
        <source>%1 (%2 images refused since the last such line)</source>
        <translation>%1 (%2 kuvaa hylätty edellisen vastaavan rivin jälkeen)</translation>
    </message>
    <message>
        <source>Cannot delete %1</source>
        <translation>Kohdetta %1 ei voi poistaa</translation>
    </message>
    <message>
        <source>The image server at %1 answers again after %2 s and %3 failed attempts; the images kept meanwhile are stored.</source>
        <translation>Kuvapalvelin osoitteessa %1 vastaa taas %2 s:n ja %3 epäonnistuneen yrityksen jälkeen; välillä säilytetyt kuvat tallennetaan.</translation>
    </message>
</context>
<context>
    <name>TarnLocalImageStore</name>
    <message>
        <source>Cannot create directory at %1.</source>
        <translation>Hakemistoa %1 ei voi luoda.</translation>
    </message>
    <message>
        <source>%1 already exists.</source>
        <translation>%1 on jo olemassa.</translation>
    </message>
    <message>
        <source>Cannot open %1 for writing.</source>
        <translation>Kohdetta %1 ei voi avata kirjoitettavaksi.</translation>
    </message>
    <message>
        <source>Failed to write image.</source>
        <translation>Kuvan kirjoittaminen epäonnistui.</translation>
    </message>
    <message>
        <source>Cannot delete %1</source>
        <translation>Kohdetta %1 ei voi poistaa</translation>
    </message>
</context>
<context>
    <name>TarnObservationPacker</name>
    <message>
        <source>If observation input is not connected, location and image must be connected.</source>
        <translation>Jos havaintotuloa ei ole kytketty, sijainti ja kuva on kytkettävä.</translation>
    </message>
    <message>
        <source>Value and role inputs must be connected together.</source>
        <translation>Arvo- ja roolitulo on kytkettävä yhdessä.</translation>
    </message>
    <message>
        <source>Cannot create an observation of type 0x%1.</source>
        <translation>Tyypin 0x%1 havaintoa ei voi luoda.</translation>
    </message>
</context>
<context>
    <name>TarnObservationUnpacker</name>
    <message>
        <source>If dataRole is set, the default value must also be set.</source>
        <translation>Jos dataRole on asetettu, myös oletusarvo on asetettava.</translation>
    </message>
    <message>
        <source>Unrecognized image type.</source>
        <translation>Tuntematon kuvatyyppi.</translation>
    </message>
</context>
<context>
    <name>TarnRemoteImageStore</name>
    <message>
        <source>Failed to get a response from %1.</source>
        <translation>Kohteesta %1 ei saatu vastausta.</translation>
    </message>
    <message>
        <source>Failed to write image %1. HTTP server responded with status code %2.</source>
        <translation>Kuvan %1 kirjoittaminen epäonnistui. HTTP-palvelin vastasi tilakoodilla %2.</translation>
    </message>
    <message>
        <source>Failed to create a directory at %1.</source>
        <translation>Hakemiston %1 luominen epäonnistui.</translation>
    </message>
    <message>
        <source>Failed to create a directory at %1. HTTP server responded with status code %2.</source>
        <translation>Hakemiston %1 luominen epäonnistui. HTTP-palvelin vastasi tilakoodilla %2.</translation>
    </message>
    <message>
        <source>Cannot delete %1</source>
        <translation>Kohdetta %1 ei voi poistaa</translation>
    </message>
</context>
<context>
    <name>TarnSettingCheck</name>
    <message>
        <source>%1.%2 cannot be %3: %4</source>
        <translation>%1.%2 ei voi olla %3: %4</translation>
    </message>
    <message>
        <source>a list whose entry %1 is %2</source>
        <translation>luettelo, jonka alkio %1 on %2</translation>
    </message>
</context>
<context>
    <name>TarnSheetDetector</name>
    <message>
        <source>Unrecognized image type (0x%1) in observation.</source>
        <translation>Tuntematon kuvatyyppi (0x%1) havainnossa.</translation>
    </message>
    <message>
        <source>Sheet detector properties are incorrectly set.</source>
        <translation>Arkintunnistimen ominaisuudet on asetettu väärin.</translation>
    </message>
</context>
<context>
    <name>TarnTextFileWriter</name>
    <message>
        <source>Cannot open %1 for writing.</source>
        <translation>Kohdetta %1 ei voi avata kirjoitettavaksi.</translation>
    </message>
    <message>
        <source>Maximum number of defects reached on product %1.</source>
        <translation>Tuotteen %1 vikojen enimmäismäärä on saavutettu.</translation>
    </message>
    <message>
        <source>Cannot write to %1.</source>
        <translation>Kohteeseen %1 ei voi kirjoittaa.</translation>
    </message>
    <message>
        <source>Writing to %1 works again; %2 defect lines could not be written meanwhile.</source>
        <translation>Kirjoittaminen kohteeseen %1 onnistuu taas; välillä jäi kirjoittamatta %2 virheriviä.</translation>
    </message>
    <message>
        <source>Not stored in %1: %2 defect lines, %3 products.</source>
        <translation>Kohteeseen %1 tallentamatta: %2 virheriviä, %3 tuotetta.</translation>
    </message>
</context>
<context>
    <name>TarnWebObservationCombiner</name>
    <message>
        <source>TarnWebObservationCombiner received an observation from source %1 which is not configured.</source>
        <translation>TarnWebObservationCombiner sai havainnon lähteestä %1, jota ei ole määritetty.</translation>
    </message>
</context>
</TS>
