<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>BrightnessPage</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Darker</source>
        <translation>Tummemmaksi</translation>
    </message>
    <message>
        <source>Lighter</source>
        <translation>Vaaleammaksi</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Palauta</translation>
    </message>
    <message>
        <source>Exposure time:</source>
        <translation>Valotusaika:</translation>
    </message>
    <message>
        <source>Gain:</source>
        <translation>Vahvistus:</translation>
    </message>
</context>
<context>
    <name>CalibrationPage</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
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
        <translation>Palauta</translation>
    </message>
</context>
<context>
    <name>ClassInfoRowWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
</context>
<context>
    <name>ClassInfoView</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Prioriteetti</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Väri</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nimi</translation>
    </message>
    <message>
        <source>Outputs</source>
        <translation>Lähdöt</translation>
    </message>
    <message>
        <source>Data storage</source>
        <translation>Tietojen tallennus</translation>
    </message>
</context>
<context>
    <name>ClassProperties</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nimi:</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Väri:</translation>
    </message>
    <message>
        <source>Outputs:</source>
        <translation>Lähdöt:</translation>
    </message>
    <message>
        <source>Storage:</source>
        <translation>Tallennus:</translation>
    </message>
</context>
<context>
    <name>ClassificationRuleView</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Conditions</source>
        <translation>Ehdot</translation>
    </message>
    <message>
        <source>Defect class</source>
        <translation>Virheluokka</translation>
    </message>
    <message>
        <source>Sort...</source>
        <translation>Lajittele...</translation>
    </message>
</context>
<context>
    <name>ClassificationRuleWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
</context>
<context>
    <name>CropPage</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Image width:</source>
        <translation>Kuvan leveys:</translation>
    </message>
    <message>
        <source>Image height:</source>
        <translation>Kuvan korkeus:</translation>
    </message>
    <message>
        <source>Click to crop by drawing to image</source>
        <translation>Napsauta ja rajaa piirtämällä kuvaan</translation>
    </message>
    <message>
        <source>Restore full image</source>
        <translation>Palauta koko kuva</translation>
    </message>
</context>
<context>
    <name>DefectInfoTableWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
</context>
<context>
    <name>DefineOutputsPage</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Nro</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nimi</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Kesto</translation>
    </message>
    <message>
        <source>Classes</source>
        <translation>Luokat</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Palauta</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Käytä</translation>
    </message>
</context>
<context>
    <name>DetectDefectsPage</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
</context>
<context>
    <name>DisplayDefectsPage</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Product list</source>
        <translation>Tuotelista</translation>
    </message>
    <message>
        <source>Defect list</source>
        <translation>Virhelista</translation>
    </message>
    <message>
        <source>Defect map</source>
        <translation>Virhekartta</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trendi</translation>
    </message>
    <message>
        <source>Defect images</source>
        <translation>Virhekuvat</translation>
    </message>
</context>
<context>
    <name>DoubleValueWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Max speed (m/min):</source>
        <translation>Suurin nopeus (m/min):</translation>
    </message>
</context>
<context>
    <name>EdgesPage</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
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
        <translation>Seuraa vasenta reunaa</translation>
    </message>
    <message>
        <source>Track right edge</source>
        <translation>Seuraa oikeaa reunaa</translation>
    </message>
    <message>
        <source>Product is darker than background</source>
        <translation>Tuote on taustaa tummempi</translation>
    </message>
    <message>
        <source>Product is brighter than background</source>
        <translation>Tuote on taustaa vaaleampi</translation>
    </message>
</context>
<context>
    <name>ExportInfoRowWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
</context>
<context>
    <name>ExportSettingsPage</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Nro</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nimi</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Muoto</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tyyppi</translation>
    </message>
    <message>
        <source>Classes</source>
        <translation>Luokat</translation>
    </message>
    <message>
        <source>Reverse axes</source>
        <translation>Käännä akselit</translation>
    </message>
    <message>
        <source>Directory</source>
        <translation>Hakemisto</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Palauta</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Käytä</translation>
    </message>
</context>
<context>
    <name>ExportSettingsWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nimi:</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Hakemisto:</translation>
    </message>
    <message>
        <source>Save CSV</source>
        <translation>Tallenna CSV</translation>
    </message>
    <message>
        <source>Save PDF</source>
        <translation>Tallenna PDF</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Tulosta</translation>
    </message>
    <message>
        <source>Reverse length</source>
        <translation>Käännä pituus</translation>
    </message>
    <message>
        <source>Reverse width</source>
        <translation>Käännä leveys</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manuaalinen</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automaattinen</translation>
    </message>
    <message>
        <source>Exported classes</source>
        <translation>Viedyt luokat</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>QUALON</source>
        <translation>QUALON</translation>
    </message>
    <message>
        <source>Server version:</source>
        <translation>Palvelimen versio:</translation>
    </message>
    <message>
        <source>Terminal version:</source>
        <translation>Päätteen versio:</translation>
    </message>
    <message>
        <source>Technical support</source>
        <translation>Tekninen tuki</translation>
    </message>
    <message>
        <source>+358 10 555 0100 (weekdays 8:00-16:00)</source>
        <translation>+358 10 555 0100 (arkisin klo 8.00–16.00)</translation>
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
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Otsikko</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nimi</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Kesto</translation>
    </message>
</context>
<context>
    <name>OutputInfoRowWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
</context>
<context>
    <name>PixelLengthWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Pixel length:</source>
        <translation>Pikselin pituus:</translation>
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
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Physical distance between markers:</source>
        <translation>Merkkien todellinen etäisyys:</translation>
    </message>
    <message>
        <source> mm</source>
        <translation> mm</translation>
    </message>
    <message>
        <source>Pixel width:</source>
        <translation>Pikselin leveys:</translation>
    </message>
    <message>
        <source>Snap markers to edge trackers</source>
        <translation>Kohdista merkit seurattuihin reunoihin</translation>
    </message>
    <message>
        <source>Set length equal to width</source>
        <translation>Aseta pituus samaksi kuin leveys</translation>
    </message>
</context>
<context>
    <name>ProductTableWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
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
        <source>Length</source>
        <translation>Pituus</translation>
    </message>
    <message>
        <source>Defect count</source>
        <translation>Virheitä</translation>
    </message>
    <message>
        <source>Product code</source>
        <translation>Tuotekoodi</translation>
    </message>
</context>
<context>
    <name>RangeDialog</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>This is the description</source>
        <translation>Kuvaus</translation>
    </message>
</context>
<context>
    <name>RangeWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
</context>
<context>
    <name>ResolutionConfigWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Set current and maximum web speed.</source>
        <translation>Aseta nykyinen ja suurin ratanopeus.</translation>
    </message>
    <message>
        <source>Current speed</source>
        <translation>Nykyinen nopeus</translation>
    </message>
    <message>
        <source> m/min</source>
        <translation> m/min</translation>
    </message>
    <message>
        <source>Maximum speed</source>
        <translation>Suurin nopeus</translation>
    </message>
    <message>
        <source>Length resolution</source>
        <translation>Pituussuuntainen erottelukyky</translation>
    </message>
    <message>
        <source> mm</source>
        <translation> mm</translation>
    </message>
    <message>
        <source>Set equal to width</source>
        <translation>Aseta samaksi kuin leveys</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Peruuta</translation>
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
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Säännöt</translation>
    </message>
    <message>
        <source>Classes</source>
        <translation>Luokat</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Palauta</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Käytä</translation>
    </message>
</context>
<context>
    <name>SaveProductsWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Predefined settings</source>
        <translation>Tallennetut asetukset</translation>
    </message>
    <message>
        <source>Custom settings</source>
        <translation>Omat asetukset</translation>
    </message>
</context>
<context>
    <name>SelectClassifierPage</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
</context>
<context>
    <name>SelectionButton</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Otsikko</translation>
    </message>
</context>
<context>
    <name>Slider</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
</context>
<context>
    <name>TableEditWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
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
        <translation>Tahdistus</translation>
    </message>
    <message>
        <source>Pulse encoder</source>
        <translation>Pulssianturi</translation>
    </message>
    <message>
        <source>Constant speed</source>
        <translation>Vakionopeus</translation>
    </message>
    <message>
        <source>Current speed</source>
        <translation>Nykyinen nopeus</translation>
    </message>
    <message>
        <source>Current speed of machine:</source>
        <translation>Koneen nykyinen nopeus:</translation>
    </message>
    <message>
        <source>Maximum speed</source>
        <translation>Suurin nopeus</translation>
    </message>
    <message>
        <source>Maximum speed of machine:</source>
        <translation>Koneen suurin nopeus:</translation>
    </message>
    <message>
        <source>The current speed was not calibrated: the pulse encoder sends no pulses.</source>
        <translation>Nykyistä nopeutta ei kalibroitu: pulssianturi ei lähetä pulsseja.</translation>
    </message>
    <message>
        <source>The current speed was not calibrated: the speed must be above 0.</source>
        <translation>Nykyistä nopeutta ei kalibroitu: nopeuden on oltava suurempi kuin 0.</translation>
    </message>
    <message>
        <source>The current speed was not calibrated: the engine reports no pixel length.</source>
        <translation>Nykyistä nopeutta ei kalibroitu: tarkastuskone ei ilmoita pikselin pituutta.</translation>
    </message>
    <message>
        <source>The pixel size was not calibrated: the engine reports no pixel length or line timing to keep the speed from.</source>
        <translation>Pikselikokoa ei kalibroitu: tarkastuskone ei ilmoita pikselin pituutta eikä rivitahtia, joista nopeus säilyisi.</translation>
    </message>
    <message>
        <source>Pixel width</source>
        <translation>Pikselin leveys</translation>
    </message>
    <message>
        <source>Pixel length</source>
        <translation>Pikselin pituus</translation>
    </message>
</context>
<context>
    <name>TarnClassInfoRowWidget</name>
    <message>
        <source>Set name</source>
        <translation>Aseta nimi</translation>
    </message>
    <message>
        <source>Select color</source>
        <translation>Valitse väri</translation>
    </message>
    <message>
        <source>Select outputs</source>
        <translation>Valitse lähdöt</translation>
    </message>
    <message>
        <source>Select data to be stored</source>
        <translation>Valitse tallennettavat tiedot</translation>
    </message>
</context>
<context>
    <name>TarnClassInfoView</name>
    <message>
        <source>Undefined</source>
        <translation>Määrittelemätön</translation>
    </message>
    <message>
        <source>Define a new class</source>
        <translation>Määritä uusi luokka</translation>
    </message>
    <message>
        <source>Remove class?</source>
        <translation>Poistetaanko luokka?</translation>
    </message>
    <message>
        <source>Are you sure you want to remove this class?</source>
        <translation>Haluatko varmasti poistaa tämän luokan?</translation>
    </message>
</context>
<context>
    <name>TarnClassProperties</name>
    <message>
        <source>Select color</source>
        <translation>Valitse väri</translation>
    </message>
    <message>
        <source>Select outputs</source>
        <translation>Valitse lähdöt</translation>
    </message>
    <message>
        <source>Select data to be stored</source>
        <translation>Valitse tallennettavat tiedot</translation>
    </message>
</context>
<context>
    <name>TarnClassSelectionDialog</name>
    <message>
        <source>Undefined</source>
        <translation>Määrittelemätön</translation>
    </message>
</context>
<context>
    <name>TarnClassificationRuleView</name>
    <message>
        <source>Remove rule?</source>
        <translation>Poistetaanko sääntö?</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the rule?</source>
        <translation>Haluatko varmasti poistaa säännön?</translation>
    </message>
    <message>
        <source>Sort rules</source>
        <translation>Lajittele säännöt</translation>
    </message>
</context>
<context>
    <name>TarnClassificationRuleWidget</name>
    <message>
        <source>Add measurement</source>
        <translation>Lisää mittaus</translation>
    </message>
    <message>
        <source>Select class</source>
        <translation>Valitse luokka</translation>
    </message>
</context>
<context>
    <name>TarnCropPage</name>
    <message>
        <source>The rectangle reaches beyond the camera image; the image was not cropped.</source>
        <translation>Suorakulmio ulottuu kamerakuvan ulkopuolelle; kuvaa ei rajattu.</translation>
    </message>
</context>
<context>
    <name>TarnDefectClassifierConfig</name>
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
        <source>Shade class</source>
        <translation>Sävyluokka</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Kontrasti</translation>
    </message>
    <message>
        <source>Diameter</source>
        <translation>Halkaisija</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>Pinta-ala</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Leveys</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Pituus</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>Sivusuhde</translation>
    </message>
    <message>
        <source>Distance to left product edge</source>
        <translation>Etäisyys tuotteen vasempaan reunaan</translation>
    </message>
    <message>
        <source>Distance to right product edge</source>
        <translation>Etäisyys tuotteen oikeaan reunaan</translation>
    </message>
    <message>
        <source>Lane number</source>
        <translation>Kaistan numero</translation>
    </message>
    <message>
        <source>Distance to left lane edge</source>
        <translation>Etäisyys kaistan vasempaan reunaan</translation>
    </message>
    <message>
        <source>Distance to right lane edge</source>
        <translation>Etäisyys kaistan oikeaan reunaan</translation>
    </message>
    <message>
        <source>Repeat count</source>
        <translation>Toistot</translation>
    </message>
    <message>
        <source>Repeat distance</source>
        <translation>Toistoväli</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Tuntematon</translation>
    </message>
    <message>
        <source>Contrast description</source>
        <translation>Virheen kontrasti taustaan</translation>
    </message>
    <message>
        <source>Diameter description</source>
        <translation>Virheen halkaisija</translation>
    </message>
    <message>
        <source>Area description</source>
        <translation>Virheen pinta-ala</translation>
    </message>
    <message>
        <source>Width description</source>
        <translation>Virheen leveys</translation>
    </message>
    <message>
        <source>Length description</source>
        <translation>Virheen pituus</translation>
    </message>
    <message>
        <source>Repeat count description</source>
        <translation>Virheen toistojen määrä</translation>
    </message>
    <message>
        <source>Repeat distance description</source>
        <translation>Toistojen välinen etäisyys</translation>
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
        <translation>Luokka</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Aika</translation>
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
        <translation>Pinta-ala</translation>
    </message>
    <message>
        <source>Diameter</source>
        <translation>Halkaisija</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Lähtö</translation>
    </message>
    <message>
        <source>Acknowledgement</source>
        <translation>Kuittaus</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>Määrittelemätön</translation>
    </message>
    <message>
        <source>No output</source>
        <translation>Ei lähtöä</translation>
    </message>
</context>
<context>
    <name>TarnDefineOutputsPage</name>
    <message>
        <source>The outputs were not applied: no engine is connected.</source>
        <translation>Lähtöjä ei otettu käyttöön: moottoria ei ole yhdistetty.</translation>
    </message>
    <message>
        <source>The outputs were not applied</source>
        <translation>Lähtöjä ei otettu käyttöön</translation>
    </message>
</context>
<context>
    <name>TarnEdgesPage</name>
    <message>
        <source>The margin cannot be set: the engine reports no pixel width.</source>
        <translation>Reuna-aluetta ei voi asettaa: tarkastuskone ei ilmoita pikselin leveyttä.</translation>
    </message>
    <message>
        <source>Set margin</source>
        <translation>Aseta reuna-alue</translation>
    </message>
    <message>
        <source>Ignored margin on edges:</source>
        <translation>Ohitettu reuna-alue:</translation>
    </message>
    <message>
        <source>Ignored margin on edges: %1 (%2 px)</source>
        <translation>Ohitettu reuna-alue: %1 (%2 px)</translation>
    </message>
</context>
<context>
    <name>TarnExportInfoRowWidget</name>
    <message>
        <source>Manual</source>
        <translation>Manuaalinen</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automaattinen</translation>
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
        <translation>Tulosta</translation>
    </message>
    <message>
        <source>Reverse width</source>
        <translation>Käännä leveys</translation>
    </message>
    <message>
        <source>Reverse length</source>
        <translation>Käännä pituus</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Tuntematon</translation>
    </message>
    <message>
        <source>Nothing</source>
        <translation>Ei mitään</translation>
    </message>
    <message>
        <source>No classes</source>
        <translation>Ei luokkia</translation>
    </message>
    <message>
        <source>Select export format</source>
        <translation>Valitse vientimuoto</translation>
    </message>
    <message>
        <source>Select orientation</source>
        <translation>Valitse suunta</translation>
    </message>
    <message>
        <source>Select export type</source>
        <translation>Valitse vientitapa</translation>
    </message>
    <message>
        <source>Select exported classes</source>
        <translation>Valitse vietävät luokat</translation>
    </message>
    <message>
        <source>Set name</source>
        <translation>Aseta nimi</translation>
    </message>
    <message>
        <source>Select directory</source>
        <translation>Valitse hakemisto</translation>
    </message>
</context>
<context>
    <name>TarnExportSettingsPage</name>
    <message>
        <source>Add new export setting</source>
        <translation>Lisää uusi vientiasetus</translation>
    </message>
</context>
<context>
    <name>TarnExportSettingsWidget</name>
    <message>
        <source>Unknown</source>
        <translation>Tuntematon</translation>
    </message>
    <message>
        <source>Select Directory</source>
        <translation>Valitse hakemisto</translation>
    </message>
</context>
<context>
    <name>TarnOutputButton</name>
    <message>
        <source>Output %1</source>
        <translation>Lähtö %1</translation>
    </message>
    <message>
        <source>Until acknowledged</source>
        <translation>Kuittaukseen asti</translation>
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
        <translation>Kuittaukseen asti</translation>
    </message>
    <message>
        <source>No classes</source>
        <translation>Ei luokkia</translation>
    </message>
    <message>
        <source>Set name</source>
        <translation>Aseta nimi</translation>
    </message>
    <message>
        <source>Select duration</source>
        <translation>Valitse kesto</translation>
    </message>
</context>
<context>
    <name>TarnPageDescriptor</name>
    <message>
        <source>Home</source>
        <translation>Aloitus</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Kirkkaus</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Rajaus</translation>
    </message>
    <message>
        <source>Edges</source>
        <translation>Reunat</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Kalibrointi</translation>
    </message>
    <message>
        <source>Detect defects</source>
        <translation>Virheiden tunnistus</translation>
    </message>
    <message>
        <source>Classifier</source>
        <translation>Luokittelija</translation>
    </message>
    <message>
        <source>Defect rules</source>
        <translation>Virhesäännöt</translation>
    </message>
    <message>
        <source>Product rules</source>
        <translation>Tuotesäännöt</translation>
    </message>
    <message>
        <source>Outputs</source>
        <translation>Lähdöt</translation>
    </message>
    <message>
        <source>Supervise</source>
        <translation>Valvonta</translation>
    </message>
    <message>
        <source>Export settings</source>
        <translation>Vientiasetukset</translation>
    </message>
</context>
<context>
    <name>TarnPixelLengthDialog</name>
    <message>
        <source>Set equal to width (%1)</source>
        <translation>Aseta samaksi kuin leveys (%1)</translation>
    </message>
    <message>
        <source>Set to best possible (%1)</source>
        <translation>Aseta paras mahdollinen (%1)</translation>
    </message>
</context>
<context>
    <name>TarnPixelWidthDialog</name>
    <message>
        <source>Place the two markers apart on the image.</source>
        <translation>Sijoita kuvaan kaksi merkkiä erilleen toisistaan.</translation>
    </message>
</context>
<context>
    <name>TarnProductTableWidget</name>
    <message>
        <source>Click to set</source>
        <translation>Aseta napsauttamalla</translation>
    </message>
    <message>
        <source>Export product</source>
        <translation>Vie tuote</translation>
    </message>
    <message>
        <source>Export products</source>
        <translation>Vie tuotteet</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Tallenna</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Vie</translation>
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
        <translation>Hylätty</translation>
    </message>
    <message>
        <source>No new class id: the engine did not give one.</source>
        <translation>Uutta luokkanumeroa ei saatu: tarkastuskone ei antanut sitä.</translation>
    </message>
    <message>
        <source>The classifier was not applied: no engine is connected.</source>
        <translation>Luokittelijaa ei otettu käyttöön: tarkastuskonetta ei ole yhdistetty.</translation>
    </message>
    <message>
        <source>The classifier was not applied</source>
        <translation>Luokittelijaa ei otettu käyttöön</translation>
    </message>
</context>
<context>
    <name>TarnSaveProductsDialog</name>
    <message>
        <source>Unknown</source>
        <translation>Tuntematon</translation>
    </message>
</context>
<context>
    <name>TarnSelectClassifierPage</name>
    <message>
        <source>No configurations found.</source>
        <translation>Määrityksiä ei löytynyt.</translation>
    </message>
    <message>
        <source>Loading error</source>
        <translation>Latausvirhe</translation>
    </message>
</context>
<context>
    <name>TarnTableView</name>
    <message>
        <source>No data to display with selected filters.</source>
        <translation>Valituilla suodattimilla ei ole näytettävää.</translation>
    </message>
    <message>
        <source>No data to display.</source>
        <translation>Ei näytettävää.</translation>
    </message>
</context>
<context>
    <name>TarnTableWidget</name>
    <message>
        <source>No data to display.</source>
        <translation>Ei näytettävää.</translation>
    </message>
</context>
<context>
    <name>TextButton</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nimi</translation>
    </message>
</context>
<context>
    <name>ThresholdingWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>Minimum defect contrast</source>
        <translation>Virheen vähimmäiskontrasti</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Tumma</translation>
    </message>
    <message>
        <source>Move left to detect more dark defects.</source>
        <translation>Siirrä vasemmalle, niin tummia virheitä havaitaan enemmän.</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Palauta</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Vaalea</translation>
    </message>
    <message>
        <source>Move left to detect more light defects.</source>
        <translation>Siirrä vasemmalle, niin vaaleita virheitä havaitaan enemmän.</translation>
    </message>
</context>
</TS>
