<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TarnDatabaseSender</name>
    <message>
        <source>Lost the database connection to %1: %2. What is not stored waits for the database.</source>
        <translation>Die Datenbankverbindung zu %1 ist verloren: %2. Was nicht gespeichert ist, wartet auf die Datenbank.</translation>
    </message>
    <message>
        <source>The database writer stores only in PostgreSQL (&quot;psql://&quot;), not in &quot;%1&quot;.</source>
        <translation>Der Datenbankschreiber speichert nur in PostgreSQL (&quot;psql://&quot;), nicht in &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Cannot open database connection to %1/%2</source>
        <translation>Die Datenbankverbindung zu %1/%2 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Connected to %1 again.</source>
        <translation>Wieder mit %1 verbunden.</translation>
    </message>
    <message>
        <source>Failed SQL query: %1
	Error message: %2.</source>
        <translation>Fehlgeschlagene SQL-Abfrage: %1
	Fehlermeldung: %2.</translation>
    </message>
</context>
<context>
    <name>TarnDatabaseWriter</name>
    <message>
        <source>The database took nothing for %1 ms. Not stored in the database: %2 defects and %3 products in all.</source>
        <translation>Die Datenbank hat %1 ms lang nichts angenommen. Nicht in der Datenbank gespeichert: insgesamt %2 Fehler und %3 Produkte.</translation>
    </message>
</context>
<context>
    <name>TarnDefectImageStore</name>
    <message>
        <source>Image writer failed to convert defect image to a QImage.</source>
        <translation>Der Bildschreiber konnte das Fehlerbild nicht in ein QImage umwandeln.</translation>
    </message>
    <message>
        <source>Failed to write image.</source>
        <translation>Das Bild konnte nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>TarnDetectionJoiner</name>
    <message>
        <source>Delay cannot be disabled if the sync input is not connected.</source>
        <translation>Die Verzögerung kann nicht abgeschaltet werden, wenn der Sync-Eingang nicht verbunden ist.</translation>
    </message>
</context>
<context>
    <name>TarnEdgeDetector</name>
    <message>
        <source>Unrecognized image type (0x%1) in observation.</source>
        <translation>Unbekannter Bildtyp (0x%1) in der Beobachtung.</translation>
    </message>
    <message>
        <source>Edge tracker limits are incorrectly set.</source>
        <translation>Die Grenzen der Kantenverfolgung sind falsch eingestellt.</translation>
    </message>
</context>
<context>
    <name>TarnImageMeasure</name>
    <message>
        <source>Cannot change measure while the operation is running.</source>
        <translation>Das Maß kann nicht geändert werden, während die Operation läuft.</translation>
    </message>
    <message>
        <source>The provided measure has an invalid interface.</source>
        <translation>Das angegebene Maß hat eine ungültige Schnittstelle.</translation>
    </message>
</context>
<context>
    <name>TarnImageOverlapper</name>
    <message>
        <source>Unrecognized image type (0x%1) in observation.</source>
        <translation>Unbekannter Bildtyp (0x%1) in der Beobachtung.</translation>
    </message>
</context>
<context>
    <name>TarnImageSource</name>
    <message>
        <source>Region-of-interest (%1,%2,%3,%4) doesn&apos;t fit into frame size (%5 x %6)</source>
        <translation>Der interessierende Bereich (%1,%2,%3,%4) passt nicht in die Bildgröße (%5 x %6)</translation>
    </message>
    <message>
        <source>The pixel height %1 mm cannot be used with the constant speed %2 m/s.</source>
        <translation>Die Pixelhöhe %1 mm kann mit der konstanten Geschwindigkeit %2 m/s nicht verwendet werden.</translation>
    </message>
</context>
<context>
    <name>TarnImageWriterThread</name>
    <message>
        <source>Refusing to write a huge image.</source>
        <translation>Ein riesiges Bild wird nicht geschrieben.</translation>
    </message>
    <message>
        <source>Too many images in write queue.</source>
        <translation>Zu viele Bilder in der Schreibwarteschlange.</translation>
    </message>
    <message>
        <source>Too much image data for a product.</source>
        <translation>Zu viele Bilddaten für ein Produkt.</translation>
    </message>
    <message>
        <source>%1 (%2 images refused since the last such line)</source>
        <translation>%1 (%2 Bilder abgewiesen seit der letzten solchen Zeile)</translation>
    </message>
    <message>
        <source>Cannot delete %1</source>
        <translation>%1 kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>The image server at %1 answers again after %2 s and %3 failed attempts; the images kept meanwhile are stored.</source>
        <translation>Der Bildserver unter %1 antwortet wieder nach %2 s und %3 fehlgeschlagenen Versuchen; die zwischenzeitlich behaltenen Bilder werden gespeichert.</translation>
    </message>
</context>
<context>
    <name>TarnLocalImageStore</name>
    <message>
        <source>Cannot create directory at %1.</source>
        <translation>Das Verzeichnis %1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>%1 already exists.</source>
        <translation>%1 existiert bereits.</translation>
    </message>
    <message>
        <source>Cannot open %1 for writing.</source>
        <translation>%1 kann nicht zum Schreiben geöffnet werden.</translation>
    </message>
    <message>
        <source>Failed to write image.</source>
        <translation>Das Bild konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Cannot delete %1</source>
        <translation>%1 kann nicht gelöscht werden</translation>
    </message>
</context>
<context>
    <name>TarnObservationPacker</name>
    <message>
        <source>If observation input is not connected, location and image must be connected.</source>
        <translation>Wenn der Beobachtungseingang nicht verbunden ist, müssen Position und Bild verbunden sein.</translation>
    </message>
    <message>
        <source>Value and role inputs must be connected together.</source>
        <translation>Wert- und Rolleneingang müssen gemeinsam verbunden sein.</translation>
    </message>
    <message>
        <source>Cannot create an observation of type 0x%1.</source>
        <translation>Eine Beobachtung vom Typ 0x%1 kann nicht erzeugt werden.</translation>
    </message>
</context>
<context>
    <name>TarnObservationUnpacker</name>
    <message>
        <source>If dataRole is set, the default value must also be set.</source>
        <translation>Wenn dataRole gesetzt ist, muss auch der Vorgabewert gesetzt sein.</translation>
    </message>
    <message>
        <source>Unrecognized image type.</source>
        <translation>Unbekannter Bildtyp.</translation>
    </message>
</context>
<context>
    <name>TarnRemoteImageStore</name>
    <message>
        <source>Failed to get a response from %1.</source>
        <translation>Von %1 kam keine Antwort.</translation>
    </message>
    <message>
        <source>Failed to write image %1. HTTP server responded with status code %2.</source>
        <translation>Das Bild %1 konnte nicht geschrieben werden. Der HTTP-Server antwortete mit dem Statuscode %2.</translation>
    </message>
    <message>
        <source>Failed to create a directory at %1.</source>
        <translation>Das Verzeichnis %1 konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Failed to create a directory at %1. HTTP server responded with status code %2.</source>
        <translation>Das Verzeichnis %1 konnte nicht angelegt werden. Der HTTP-Server antwortete mit dem Statuscode %2.</translation>
    </message>
    <message>
        <source>Cannot delete %1</source>
        <translation>%1 kann nicht gelöscht werden</translation>
    </message>
</context>
<context>
    <name>TarnSettingCheck</name>
    <message>
        <source>%1.%2 cannot be %3: %4</source>
        <translation>%1.%2 kann nicht %3 sein: %4</translation>
    </message>
    <message>
        <source>a list whose entry %1 is %2</source>
        <translation>eine Liste, deren Eintrag %1 %2 ist</translation>
    </message>
</context>
<context>
    <name>TarnSheetDetector</name>
    <message>
        <source>Unrecognized image type (0x%1) in observation.</source>
        <translation>Unbekannter Bildtyp (0x%1) in der Beobachtung.</translation>
    </message>
    <message>
        <source>Sheet detector properties are incorrectly set.</source>
        <translation>Die Eigenschaften des Bogendetektors sind falsch eingestellt.</translation>
    </message>
</context>
<context>
    <name>TarnTextFileWriter</name>
    <message>
        <source>Cannot open %1 for writing.</source>
        <translation>%1 kann nicht zum Schreiben geöffnet werden.</translation>
    </message>
    <message>
        <source>Maximum number of defects reached on product %1.</source>
        <translation>Die Höchstzahl der Fehler ist bei Produkt %1 erreicht.</translation>
    </message>
    <message>
        <source>Cannot write to %1.</source>
        <translation>In %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Writing to %1 works again; %2 defect lines could not be written meanwhile.</source>
        <translation>Das Schreiben in %1 gelingt wieder; %2 Fehlerzeilen konnten zwischenzeitlich nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Not stored in %1: %2 defect lines, %3 products.</source>
        <translation>Nicht in %1 gespeichert: %2 Fehlerzeilen, %3 Produkte.</translation>
    </message>
</context>
<context>
    <name>TarnWebObservationCombiner</name>
    <message>
        <source>TarnWebObservationCombiner received an observation from source %1 which is not configured.</source>
        <translation>TarnWebObservationCombiner hat eine Beobachtung von der nicht eingerichteten Quelle %1 erhalten.</translation>
    </message>
</context>
</TS>
