<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ClassButton</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>ClassLabel</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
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
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>ConfirmWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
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
        <translation>Formular</translation>
    </message>
    <message>
        <source>General information</source>
        <translation>Allgemeine Informationen</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Zeit:</translation>
    </message>
    <message>
        <source>12:12:12</source>
        <translation>12:12:12</translation>
    </message>
    <message>
        <source>12 mins ago</source>
        <translation>vor 12 min</translation>
    </message>
    <message>
        <source>Acknowledgement:</source>
        <translation>Quittierung:</translation>
    </message>
    <message>
        <source>Not required</source>
        <translation>Nicht erforderlich</translation>
    </message>
    <message>
        <source>Outputs:</source>
        <translation>Ausgänge:</translation>
    </message>
    <message>
        <source>1,2,3,4,5,6</source>
        <translation>1,2,3,4,5,6</translation>
    </message>
    <message>
        <source>Measurements</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <source>To roll start:</source>
        <translation>Zum Rollenanfang:</translation>
    </message>
    <message>
        <source>1.0 m</source>
        <translation>1,0 m</translation>
    </message>
    <message>
        <source>To left edge:</source>
        <translation>Zum linken Rand:</translation>
    </message>
    <message>
        <source>1.0 mm</source>
        <translation>1,0 mm</translation>
    </message>
    <message>
        <source>on lane:</source>
        <translation>in der Bahn:</translation>
    </message>
    <message>
        <source>To right edge:</source>
        <translation>Zum rechten Rand:</translation>
    </message>
    <message>
        <source>Lane number:</source>
        <translation>Bahnnummer:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Shade class:</source>
        <translation>Helligkeitsklasse:</translation>
    </message>
    <message>
        <source>Contrast:</source>
        <translation>Kontrast:</translation>
    </message>
    <message>
        <source>10 %</source>
        <translation>10 %</translation>
    </message>
    <message>
        <source>Diameter:</source>
        <translation>Durchmesser:</translation>
    </message>
    <message>
        <source>Area:</source>
        <translation>Fläche:</translation>
    </message>
    <message>
        <source>1.0 mm²</source>
        <translation>1,0 mm²</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Länge:</translation>
    </message>
    <message>
        <source>Aspect ratio:</source>
        <translation>Seitenverhältnis:</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Classes</source>
        <translation>Klassen</translation>
    </message>
</context>
<context>
    <name>DefectListWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>DefectWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Diameter:</source>
        <translation>Durchmesser:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Zeit:</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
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
        <translation>Formular</translation>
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
        <translation>Formular</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
</context>
<context>
    <name>ProductChangeWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Product changed</source>
        <translation>Produkt gewechselt</translation>
    </message>
    <message>
        <source>24.6.2012 13:04:44</source>
        <translation>24.6.2012 13:04:44</translation>
    </message>
</context>
<context>
    <name>TarnApplication</name>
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
        <translation>KLASSE</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
</context>
<context>
    <name>TarnDefectImageDisplay</name>
    <message>
        <source>No output</source>
        <translation>Kein Ausgang</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>Undefiniert</translation>
    </message>
</context>
<context>
    <name>TarnDefectImageReader</name>
    <message>
        <source>Could not decode %1.</source>
        <translation>%1 konnte nicht dekodiert werden.</translation>
    </message>
</context>
<context>
    <name>TarnDefectLabel</name>
    <message>
        <source>Image not available</source>
        <translation>Bild nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>TarnDefectListWidgetContent</name>
    <message>
        <source>No data to display.</source>
        <translation>Keine Daten anzuzeigen.</translation>
    </message>
    <message>
        <source>No data to display with selected filters.</source>
        <translation>Keine Daten mit den gewählten Filtern anzuzeigen.</translation>
    </message>
</context>
<context>
    <name>TarnDefectMap</name>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Whole product</source>
        <translation>Ganzes Produkt</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Lanes</source>
        <translation>Bahnen</translation>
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
        <translation>Undefiniert</translation>
    </message>
    <message>
        <source>Image not available</source>
        <translation>Bild nicht verfügbar</translation>
    </message>
    <message>
        <source>Diameter:</source>
        <translation>Durchmesser:</translation>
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
        <translation>Undefiniert</translation>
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
        <translation>Die Prüfmaschine kann für %2 keinen Wert vom Typ %1 annehmen.</translation>
    </message>
</context>
<context>
    <name>TarnEngineConnection</name>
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
        <source>The engine at %1 is no inspection engine.</source>
        <translation>Unter %1 läuft keine Prüfmaschine.</translation>
    </message>
    <message>
        <source>Cannot start the engine %1: %2</source>
        <translation>Die Prüfmaschine %1 kann nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>Not connected to %1: %2</source>
        <translation>Keine Verbindung zu %1: %2</translation>
    </message>
    <message>
        <source>Not connected to %1: %2 (%3 attempts since the last line)</source>
        <translation>Keine Verbindung zu %1: %2 (%3 Versuche seit der letzten Meldung)</translation>
    </message>
</context>
<context>
    <name>TarnExportThread</name>
    <message>
        <source>Could not write csv file %1.</source>
        <translation>Die CSV-Datei %1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Product code</source>
        <translation>Produktcode</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Endzeit</translation>
    </message>
    <message>
        <source>Defect count</source>
        <translation>Anzahl der Fehler</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Defect class</source>
        <translation>Fehlerklasse</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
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
        <translation>Größe</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>Nicht definiert</translation>
    </message>
    <message>
        <source>Could not write pdf file %1.</source>
        <translation>Die PDF-Datei %1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Could not print %1.</source>
        <translation>%1 konnte nicht gedruckt werden.</translation>
    </message>
</context>
<context>
    <name>TarnGui</name>
    <message>
        <source>Not required</source>
        <translation>Nicht erforderlich</translation>
    </message>
    <message>
        <source>Not acknowledged</source>
        <translation>Nicht quittiert</translation>
    </message>
    <message>
        <source>Acknowledged</source>
        <translation>Quittiert</translation>
    </message>
    <message>
        <source>No output</source>
        <translation>Kein Ausgang</translation>
    </message>
    <message>
        <source>Image %1 saved succesfully.</source>
        <translation>Bild %1 erfolgreich gespeichert.</translation>
    </message>
    <message>
        <source>Couldn&apos;t save the image %1.</source>
        <translation>Das Bild %1 konnte nicht gespeichert werden.</translation>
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
<context>
    <name>TarnImageViewportAdapter</name>
    <message>
        <source>Width:	%1
Length:	%2
Diagonal:	%3
Area:	%4</source>
        <translation>Breite:	%1
Länge:	%2
Diagonale:	%3
Fläche:	%4</translation>
    </message>
</context>
<context>
    <name>TarnLanesFrame</name>
    <message>
        <source>Click here to add lanes.</source>
        <translation>Hier klicken, um Bahnen hinzuzufügen.</translation>
    </message>
    <message>
        <source>Search area</source>
        <translation>Suchbereich</translation>
    </message>
    <message>
        <source>Width of calibration target</source>
        <translation>Breite des Kalibrierziels</translation>
    </message>
</context>
<context>
    <name>TarnObservationModel</name>
    <message>
        <source>%1 observations were dropped because the input buffer was full.</source>
        <translation>%1 Beobachtungen wurden verworfen, weil der Eingangspuffer voll war.</translation>
    </message>
    <message>
        <source>Tried to add an observation with an invalid identifier (product id %1, index %2).</source>
        <translation>Es wurde versucht, eine Beobachtung mit ungültiger Kennung hinzuzufügen (Produktnummer %1, Index %2).</translation>
    </message>
    <message>
        <source>Connected to %1 succesfully.</source>
        <translation>Verbindung zu %1 hergestellt.</translation>
    </message>
    <message>
        <source>Couldn&apos;t open database connection to %1</source>
        <translation>Datenbankverbindung zu %1 konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Database uri has not been set or it is incorrectly formatted.</source>
        <translation>Die Datenbank-URI ist nicht gesetzt oder falsch formatiert.</translation>
    </message>
    <message>
        <source>Cannot open database connection &quot;%1&quot;</source>
        <translation>Datenbankverbindung „%1“ kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>There is no database driver available for &quot;%1&quot;</source>
        <translation>Für „%1“ ist kein Datenbanktreiber verfügbar</translation>
    </message>
    <message>
        <source>Cannot open database connection to %1/%2</source>
        <translation>Datenbankverbindung zu %1/%2 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Cannot create database driver for &quot;%1&quot;</source>
        <translation>Datenbanktreiber für „%1“ kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>Failed SQL query: %1
	Error type: %2
	Error number: %3
	Error message: %4.</source>
        <translation>SQL-Abfrage fehlgeschlagen: %1
	Fehlertyp: %2
	Fehlernummer: %3
	Fehlermeldung: %4.</translation>
    </message>
    <message>
        <source>Couldn&apos;t read defects from database.</source>
        <translation>Fehler konnten nicht aus der Datenbank gelesen werden.</translation>
    </message>
</context>
<context>
    <name>TarnProductInfoWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>General Information</source>
        <translation>Allgemeine Informationen</translation>
    </message>
    <message>
        <source>Product code</source>
        <translation>Produktcode</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Endzeit</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Geschwindigkeit</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>Abmessungen</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Total width</source>
        <translation>Gesamtbreite</translation>
    </message>
    <message>
        <source>Effective width</source>
        <translation>Nutzbreite</translation>
    </message>
    <message>
        <source>Ignored margins</source>
        <translation>Ignorierte Ränder</translation>
    </message>
    <message>
        <source>Averages</source>
        <translation>Mittelwerte</translation>
    </message>
    <message>
        <source>Defects/%0</source>
        <translation>Fehler/%0</translation>
    </message>
    <message>
        <source>Clean streak</source>
        <translation>Fehlerfreie Strecke</translation>
    </message>
    <message>
        <source>Defect classes</source>
        <translation>Fehlerklassen</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Gesamt</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>The product you were looking at was deleted from the database.</source>
        <translation>Das angezeigte Produkt wurde aus der Datenbank gelöscht.</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Finished product</source>
        <translation>Fertiges Produkt</translation>
    </message>
    <message>
        <source>Current product</source>
        <translation>Aktuelles Produkt</translation>
    </message>
    <message>
        <source>Unfinished</source>
        <translation>Nicht beendet</translation>
    </message>
</context>
<context>
    <name>TarnTrendDisplay</name>
    <message>
        <source>Select X axis length</source>
        <translation>Länge der X-Achse wählen</translation>
    </message>
    <message>
        <source>Select Y axis length</source>
        <translation>Länge der Y-Achse wählen</translation>
    </message>
    <message>
        <source>Select measured quantity</source>
        <translation>Messgröße wählen</translation>
    </message>
    <message>
        <source>X axis
%1</source>
        <translation>X-Achse
%1</translation>
    </message>
    <message>
        <source>Y axis
%L1</source>
        <translation>Y-Achse
%L1</translation>
    </message>
    <message>
        <source>Defects /
%1</source>
        <translation>Fehler /
%1</translation>
    </message>
</context>
<context>
    <name>TarnTrendTypeSelectionDialog</name>
    <message>
        <source>Defects /
%L1 ft</source>
        <translation>Fehler /
%L1 ft</translation>
    </message>
    <message>
        <source>Defects /
%L1 m</source>
        <translation>Fehler /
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
        <translation>Formular</translation>
    </message>
</context>
</TS>
