<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BrightnessPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Darker</source>
        <translation>Dunkler</translation>
    </message>
    <message>
        <source>Lighter</source>
        <translation>Heller</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Exposure time:</source>
        <translation>Belichtungszeit:</translation>
    </message>
    <message>
        <source>Gain:</source>
        <translation>Verstärkung:</translation>
    </message>
</context>
<context>
    <name>CalibrationPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>◀</source>
        <translation>◀</translation>
    </message>
    <message>
        <source>▶</source>
        <translation>▶</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
</context>
<context>
    <name>ClassInfoRowWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>ClassInfoView</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Outputs</source>
        <translation>Ausgänge</translation>
    </message>
    <message>
        <source>Data storage</source>
        <translation>Datenspeicherung</translation>
    </message>
</context>
<context>
    <name>ClassProperties</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Farbe:</translation>
    </message>
    <message>
        <source>Outputs:</source>
        <translation>Ausgänge:</translation>
    </message>
    <message>
        <source>Storage:</source>
        <translation>Speicherung:</translation>
    </message>
</context>
<context>
    <name>ClassificationRuleView</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Conditions</source>
        <translation>Bedingungen</translation>
    </message>
    <message>
        <source>Defect class</source>
        <translation>Fehlerklasse</translation>
    </message>
    <message>
        <source>Sort...</source>
        <translation>Sortieren...</translation>
    </message>
</context>
<context>
    <name>ClassificationRuleWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>CropPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Image width:</source>
        <translation>Bildbreite:</translation>
    </message>
    <message>
        <source>Image height:</source>
        <translation>Bildhöhe:</translation>
    </message>
    <message>
        <source>Click to crop by drawing to image</source>
        <translation>Klicken und zum Zuschneiden ein Rechteck ins Bild zeichnen</translation>
    </message>
    <message>
        <source>Restore full image</source>
        <translation>Ganzes Bild wiederherstellen</translation>
    </message>
</context>
<context>
    <name>DefectInfoTableWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>DefineOutputsPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Classes</source>
        <translation>Klassen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
</context>
<context>
    <name>DetectDefectsPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>DisplayDefectsPage</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Product list</source>
        <translation>Produktliste</translation>
    </message>
    <message>
        <source>Defect list</source>
        <translation>Fehlerliste</translation>
    </message>
    <message>
        <source>Defect map</source>
        <translation>Fehlerkarte</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>Defect images</source>
        <translation>Fehlerbilder</translation>
    </message>
</context>
<context>
    <name>DoubleValueWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Max speed (m/min):</source>
        <translation>Max. Geschwindigkeit (m/min):</translation>
    </message>
</context>
<context>
    <name>EdgesPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>◀</source>
        <translation>◀</translation>
    </message>
    <message>
        <source>▶</source>
        <translation>▶</translation>
    </message>
    <message>
        <source>Track left edge</source>
        <translation>Linken Rand verfolgen</translation>
    </message>
    <message>
        <source>Track right edge</source>
        <translation>Rechten Rand verfolgen</translation>
    </message>
    <message>
        <source>Product is darker than background</source>
        <translation>Produkt ist dunkler als der Hintergrund</translation>
    </message>
    <message>
        <source>Product is brighter than background</source>
        <translation>Produkt ist heller als der Hintergrund</translation>
    </message>
</context>
<context>
    <name>ExportInfoRowWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>ExportSettingsPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Classes</source>
        <translation>Klassen</translation>
    </message>
    <message>
        <source>Reverse axes</source>
        <translation>Achsen umkehren</translation>
    </message>
    <message>
        <source>Directory</source>
        <translation>Verzeichnis</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
</context>
<context>
    <name>ExportSettingsWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Verzeichnis:</translation>
    </message>
    <message>
        <source>Save CSV</source>
        <translation>CSV speichern</translation>
    </message>
    <message>
        <source>Save PDF</source>
        <translation>PDF speichern</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Reverse length</source>
        <translation>Länge umkehren</translation>
    </message>
    <message>
        <source>Reverse width</source>
        <translation>Breite umkehren</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manuell</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Exported classes</source>
        <translation>Exportierte Klassen</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>QUALON</source>
        <translation>QUALON</translation>
    </message>
    <message>
        <source>Server version:</source>
        <translation>Serverversion:</translation>
    </message>
    <message>
        <source>Terminal version:</source>
        <translation>Terminalversion:</translation>
    </message>
    <message>
        <source>Technical support</source>
        <translation>Technischer Support</translation>
    </message>
    <message>
        <source>+358 10 555 0100 (weekdays 8:00-16:00)</source>
        <translation>+358 10 555 0100 (werktags 8:00–16:00)</translation>
    </message>
    <message>
        <source>support@sarvik.example</source>
        <translation>support@sarvik.example</translation>
    </message>
    <message>
        <source>www.sarvik.example</source>
        <translation>www.sarvik.example</translation>
    </message>
</context>
<context>
    <name>OutputButton</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
</context>
<context>
    <name>OutputInfoRowWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>PixelLengthWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Pixel length:</source>
        <translation>Pixellänge:</translation>
    </message>
    <message>
        <source> mm</source>
        <translation> mm</translation>
    </message>
</context>
<context>
    <name>PixelWidthWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Physical distance between markers:</source>
        <translation>Tatsächlicher Abstand der Markierungen:</translation>
    </message>
    <message>
        <source> mm</source>
        <translation> mm</translation>
    </message>
    <message>
        <source>Pixel width:</source>
        <translation>Pixelbreite:</translation>
    </message>
    <message>
        <source>Snap markers to edge trackers</source>
        <translation>Markierungen an den verfolgten Rändern ausrichten</translation>
    </message>
    <message>
        <source>Set length equal to width</source>
        <translation>Länge gleich Breite setzen</translation>
    </message>
</context>
<context>
    <name>ProductTableWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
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
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Defect count</source>
        <translation>Fehleranzahl</translation>
    </message>
    <message>
        <source>Product code</source>
        <translation>Produktcode</translation>
    </message>
</context>
<context>
    <name>RangeDialog</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>This is the description</source>
        <translation>Beschreibung</translation>
    </message>
</context>
<context>
    <name>RangeWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>ResolutionConfigWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Set current and maximum web speed.</source>
        <translation>Aktuelle und maximale Bahngeschwindigkeit festlegen.</translation>
    </message>
    <message>
        <source>Current speed</source>
        <translation>Aktuelle Geschwindigkeit</translation>
    </message>
    <message>
        <source> m/min</source>
        <translation> m/min</translation>
    </message>
    <message>
        <source>Maximum speed</source>
        <translation>Maximale Geschwindigkeit</translation>
    </message>
    <message>
        <source>Length resolution</source>
        <translation>Längenauflösung</translation>
    </message>
    <message>
        <source> mm</source>
        <translation> mm</translation>
    </message>
    <message>
        <source>Set equal to width</source>
        <translation>Gleich Breite setzen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>RuleClassifierPage</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Regeln</translation>
    </message>
    <message>
        <source>Classes</source>
        <translation>Klassen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
</context>
<context>
    <name>SaveProductsWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Predefined settings</source>
        <translation>Gespeicherte Einstellungen</translation>
    </message>
    <message>
        <source>Custom settings</source>
        <translation>Eigene Einstellungen</translation>
    </message>
</context>
<context>
    <name>SelectClassifierPage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>SelectionButton</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
</context>
<context>
    <name>Slider</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>TableEditWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
</context>
<context>
    <name>TarnBrightnessPage</name>
    <message>
        <source>%1 / %2 us</source>
        <translation>%1 / %2 µs</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
</context>
<context>
    <name>TarnCalibrationPage</name>
    <message>
        <source>Synchronization</source>
        <translation>Synchronisation</translation>
    </message>
    <message>
        <source>Pulse encoder</source>
        <translation>Impulsgeber</translation>
    </message>
    <message>
        <source>Constant speed</source>
        <translation>Konstante Geschwindigkeit</translation>
    </message>
    <message>
        <source>Current speed</source>
        <translation>Aktuelle Geschwindigkeit</translation>
    </message>
    <message>
        <source>Current speed of machine:</source>
        <translation>Aktuelle Geschwindigkeit der Maschine:</translation>
    </message>
    <message>
        <source>Maximum speed</source>
        <translation>Maximale Geschwindigkeit</translation>
    </message>
    <message>
        <source>Maximum speed of machine:</source>
        <translation>Maximale Geschwindigkeit der Maschine:</translation>
    </message>
    <message>
        <source>The current speed was not calibrated: the pulse encoder sends no pulses.</source>
        <translation>Die aktuelle Geschwindigkeit wurde nicht kalibriert: der Impulsgeber sendet keine Impulse.</translation>
    </message>
    <message>
        <source>The current speed was not calibrated: the speed must be above 0.</source>
        <translation>Die aktuelle Geschwindigkeit wurde nicht kalibriert: die Geschwindigkeit muss größer als 0 sein.</translation>
    </message>
    <message>
        <source>The current speed was not calibrated: the engine reports no pixel length.</source>
        <translation>Die aktuelle Geschwindigkeit wurde nicht kalibriert: die Prüfmaschine meldet keine Pixellänge.</translation>
    </message>
    <message>
        <source>The pixel size was not calibrated: the engine reports no pixel length or line timing to keep the speed from.</source>
        <translation>Die Pixelgröße wurde nicht kalibriert: die Prüfmaschine meldet weder Pixellänge noch Zeilentakt, aus denen die Geschwindigkeit erhalten bliebe.</translation>
    </message>
    <message>
        <source>Pixel width</source>
        <translation>Pixelbreite</translation>
    </message>
    <message>
        <source>Pixel length</source>
        <translation>Pixellänge</translation>
    </message>
</context>
<context>
    <name>TarnClassInfoRowWidget</name>
    <message>
        <source>Set name</source>
        <translation>Name festlegen</translation>
    </message>
    <message>
        <source>Select color</source>
        <translation>Farbe wählen</translation>
    </message>
    <message>
        <source>Select outputs</source>
        <translation>Ausgänge wählen</translation>
    </message>
    <message>
        <source>Select data to be stored</source>
        <translation>Zu speichernde Daten wählen</translation>
    </message>
</context>
<context>
    <name>TarnClassInfoView</name>
    <message>
        <source>Undefined</source>
        <translation>Undefiniert</translation>
    </message>
    <message>
        <source>Define a new class</source>
        <translation>Neue Klasse festlegen</translation>
    </message>
    <message>
        <source>Remove class?</source>
        <translation>Klasse entfernen?</translation>
    </message>
    <message>
        <source>Are you sure you want to remove this class?</source>
        <translation>Soll diese Klasse wirklich entfernt werden?</translation>
    </message>
</context>
<context>
    <name>TarnClassProperties</name>
    <message>
        <source>Select color</source>
        <translation>Farbe wählen</translation>
    </message>
    <message>
        <source>Select outputs</source>
        <translation>Ausgänge wählen</translation>
    </message>
    <message>
        <source>Select data to be stored</source>
        <translation>Zu speichernde Daten wählen</translation>
    </message>
</context>
<context>
    <name>TarnClassSelectionDialog</name>
    <message>
        <source>Undefined</source>
        <translation>Undefiniert</translation>
    </message>
</context>
<context>
    <name>TarnClassificationRuleView</name>
    <message>
        <source>Remove rule?</source>
        <translation>Regel entfernen?</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the rule?</source>
        <translation>Soll die Regel wirklich entfernt werden?</translation>
    </message>
    <message>
        <source>Sort rules</source>
        <translation>Regeln sortieren</translation>
    </message>
</context>
<context>
    <name>TarnClassificationRuleWidget</name>
    <message>
        <source>Add measurement</source>
        <translation>Messgröße hinzufügen</translation>
    </message>
    <message>
        <source>Select class</source>
        <translation>Klasse wählen</translation>
    </message>
</context>
<context>
    <name>TarnCropPage</name>
    <message>
        <source>The rectangle reaches beyond the camera image; the image was not cropped.</source>
        <translation>Das Rechteck reicht über das Kamerabild hinaus; das Bild wurde nicht zugeschnitten.</translation>
    </message>
</context>
<context>
    <name>TarnDefectClassifierConfig</name>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Mixed</source>
        <translation>Gemischt</translation>
    </message>
    <message>
        <source>Shade class</source>
        <translation>Helligkeitsklasse</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>Diameter</source>
        <translation>Durchmesser</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>Fläche</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>Seitenverhältnis</translation>
    </message>
    <message>
        <source>Distance to left product edge</source>
        <translation>Abstand zum linken Produktrand</translation>
    </message>
    <message>
        <source>Distance to right product edge</source>
        <translation>Abstand zum rechten Produktrand</translation>
    </message>
    <message>
        <source>Lane number</source>
        <translation>Bahnnummer</translation>
    </message>
    <message>
        <source>Distance to left lane edge</source>
        <translation>Abstand zum linken Bahnrand</translation>
    </message>
    <message>
        <source>Distance to right lane edge</source>
        <translation>Abstand zum rechten Bahnrand</translation>
    </message>
    <message>
        <source>Repeat count</source>
        <translation>Wiederholungen</translation>
    </message>
    <message>
        <source>Repeat distance</source>
        <translation>Wiederholabstand</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Contrast description</source>
        <translation>Kontrast des Fehlers zum Hintergrund</translation>
    </message>
    <message>
        <source>Diameter description</source>
        <translation>Durchmesser des Fehlers</translation>
    </message>
    <message>
        <source>Area description</source>
        <translation>Fläche des Fehlers</translation>
    </message>
    <message>
        <source>Width description</source>
        <translation>Breite des Fehlers</translation>
    </message>
    <message>
        <source>Length description</source>
        <translation>Länge des Fehlers</translation>
    </message>
    <message>
        <source>Repeat count description</source>
        <translation>Anzahl der Wiederholungen des Fehlers</translation>
    </message>
    <message>
        <source>Repeat distance description</source>
        <translation>Abstand zwischen Wiederholungen</translation>
    </message>
    <message>
        <source>∞</source>
        <translation>∞</translation>
    </message>
</context>
<context>
    <name>TarnDefectInfoTableWidget</name>
    <message>
        <source>Class</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>Fläche</translation>
    </message>
    <message>
        <source>Diameter</source>
        <translation>Durchmesser</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgang</translation>
    </message>
    <message>
        <source>Acknowledgement</source>
        <translation>Quittierung</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>Undefiniert</translation>
    </message>
    <message>
        <source>No output</source>
        <translation>Kein Ausgang</translation>
    </message>
</context>
<context>
    <name>TarnDefineOutputsPage</name>
    <message>
        <source>The outputs were not applied: no engine is connected.</source>
        <translation>Die Ausgänge wurden nicht übernommen: keine Maschine verbunden.</translation>
    </message>
    <message>
        <source>The outputs were not applied</source>
        <translation>Die Ausgänge wurden nicht übernommen</translation>
    </message>
</context>
<context>
    <name>TarnEdgesPage</name>
    <message>
        <source>The margin cannot be set: the engine reports no pixel width.</source>
        <translation>Der Randbereich kann nicht festgelegt werden: die Prüfmaschine meldet keine Pixelbreite.</translation>
    </message>
    <message>
        <source>Set margin</source>
        <translation>Randbereich festlegen</translation>
    </message>
    <message>
        <source>Ignored margin on edges:</source>
        <translation>Ignorierter Randbereich:</translation>
    </message>
    <message>
        <source>Ignored margin on edges: %1 (%2 px)</source>
        <translation>Ignorierter Randbereich: %1 (%2 px)</translation>
    </message>
</context>
<context>
    <name>TarnExportInfoRowWidget</name>
    <message>
        <source>Manual</source>
        <translation>Manuell</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>CSV</source>
        <translation>CSV</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Reverse width</source>
        <translation>Breite umkehren</translation>
    </message>
    <message>
        <source>Reverse length</source>
        <translation>Länge umkehren</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Nothing</source>
        <translation>Nichts</translation>
    </message>
    <message>
        <source>No classes</source>
        <translation>Keine Klassen</translation>
    </message>
    <message>
        <source>Select export format</source>
        <translation>Exportformat wählen</translation>
    </message>
    <message>
        <source>Select orientation</source>
        <translation>Ausrichtung wählen</translation>
    </message>
    <message>
        <source>Select export type</source>
        <translation>Exportart wählen</translation>
    </message>
    <message>
        <source>Select exported classes</source>
        <translation>Exportierte Klassen wählen</translation>
    </message>
    <message>
        <source>Set name</source>
        <translation>Name festlegen</translation>
    </message>
    <message>
        <source>Select directory</source>
        <translation>Verzeichnis wählen</translation>
    </message>
</context>
<context>
    <name>TarnExportSettingsPage</name>
    <message>
        <source>Add new export setting</source>
        <translation>Neue Exporteinstellung hinzufügen</translation>
    </message>
</context>
<context>
    <name>TarnExportSettingsWidget</name>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Select Directory</source>
        <translation>Verzeichnis wählen</translation>
    </message>
</context>
<context>
    <name>TarnOutputButton</name>
    <message>
        <source>Output %1</source>
        <translation>Ausgang %1</translation>
    </message>
    <message>
        <source>Until acknowledged</source>
        <translation>Bis zur Quittierung</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>TarnOutputInfoRowWidget</name>
    <message>
        <source>100 ms</source>
        <translation>100 ms</translation>
    </message>
    <message>
        <source>500 ms</source>
        <translation>500 ms</translation>
    </message>
    <message>
        <source>1 s</source>
        <translation>1 s</translation>
    </message>
    <message>
        <source>5 s</source>
        <translation>5 s</translation>
    </message>
    <message>
        <source>10 s</source>
        <translation>10 s</translation>
    </message>
    <message>
        <source>Until acknowledged</source>
        <translation>Bis zur Quittierung</translation>
    </message>
    <message>
        <source>No classes</source>
        <translation>Keine Klassen</translation>
    </message>
    <message>
        <source>Set name</source>
        <translation>Name festlegen</translation>
    </message>
    <message>
        <source>Select duration</source>
        <translation>Dauer wählen</translation>
    </message>
</context>
<context>
    <name>TarnPageDescriptor</name>
    <message>
        <source>Home</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Helligkeit</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Bildausschnitt</translation>
    </message>
    <message>
        <source>Edges</source>
        <translation>Kanten</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Kalibrierung</translation>
    </message>
    <message>
        <source>Detect defects</source>
        <translation>Fehlererkennung</translation>
    </message>
    <message>
        <source>Classifier</source>
        <translation>Klassifikator</translation>
    </message>
    <message>
        <source>Defect rules</source>
        <translation>Fehlerregeln</translation>
    </message>
    <message>
        <source>Product rules</source>
        <translation>Produktregeln</translation>
    </message>
    <message>
        <source>Outputs</source>
        <translation>Ausgänge</translation>
    </message>
    <message>
        <source>Supervise</source>
        <translation>Überwachung</translation>
    </message>
    <message>
        <source>Export settings</source>
        <translation>Exporteinstellungen</translation>
    </message>
</context>
<context>
    <name>TarnPixelLengthDialog</name>
    <message>
        <source>Set equal to width (%1)</source>
        <translation>Gleich Breite setzen (%1)</translation>
    </message>
    <message>
        <source>Set to best possible (%1)</source>
        <translation>Bestmöglichen Wert setzen (%1)</translation>
    </message>
</context>
<context>
    <name>TarnPixelWidthDialog</name>
    <message>
        <source>Place the two markers apart on the image.</source>
        <translation>Die beiden Markierungen mit Abstand zueinander ins Bild setzen.</translation>
    </message>
</context>
<context>
    <name>TarnProductTableWidget</name>
    <message>
        <source>Click to set</source>
        <translation>Zum Setzen klicken</translation>
    </message>
    <message>
        <source>Export product</source>
        <translation>Produkt exportieren</translation>
    </message>
    <message>
        <source>Export products</source>
        <translation>Produkte exportieren</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
</context>
<context>
    <name>TarnRangeSpinBox</name>
    <message>
        <source>∞</source>
        <translation>∞</translation>
    </message>
</context>
<context>
    <name>TarnRuleClassifierConfig</name>
    <message>
        <source>Rejected</source>
        <translation>Verworfen</translation>
    </message>
    <message>
        <source>No new class id: the engine did not give one.</source>
        <translation>Keine neue Klassennummer: die Prüfmaschine hat keine vergeben.</translation>
    </message>
    <message>
        <source>The classifier was not applied: no engine is connected.</source>
        <translation>Der Klassifikator wurde nicht übernommen: keine Prüfmaschine verbunden.</translation>
    </message>
    <message>
        <source>The classifier was not applied</source>
        <translation>Der Klassifikator wurde nicht übernommen</translation>
    </message>
</context>
<context>
    <name>TarnSaveProductsDialog</name>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
</context>
<context>
    <name>TarnSelectClassifierPage</name>
    <message>
        <source>No configurations found.</source>
        <translation>Keine Konfigurationen gefunden.</translation>
    </message>
    <message>
        <source>Loading error</source>
        <translation>Ladefehler</translation>
    </message>
</context>
<context>
    <name>TarnTableView</name>
    <message>
        <source>No data to display with selected filters.</source>
        <translation>Keine Daten mit den gewählten Filtern.</translation>
    </message>
    <message>
        <source>No data to display.</source>
        <translation>Keine Daten vorhanden.</translation>
    </message>
</context>
<context>
    <name>TarnTableWidget</name>
    <message>
        <source>No data to display.</source>
        <translation>Keine Daten vorhanden.</translation>
    </message>
</context>
<context>
    <name>TextButton</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
</context>
<context>
    <name>ThresholdingWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Minimum defect contrast</source>
        <translation>Minimaler Fehlerkontrast</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Move left to detect more dark defects.</source>
        <translation>Nach links schieben, um mehr dunkle Fehler zu erkennen.</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Move left to detect more light defects.</source>
        <translation>Nach links schieben, um mehr helle Fehler zu erkennen.</translation>
    </message>
</context>
</TS>
