<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>ClassInfoRowWidget</name>
    <message>
        <source>Form</source>
        <translation type="unfinished">Lomake</translation>
    </message>
</context>
<context>
    <name>ClassInfoView</name>
    <message>
        <source>Form</source>
        <translation type="unfinished">Lomake</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished">Nimi</translation>
    </message>
    <message>
        <source>Outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data storage</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ClassProperties</name>
    <message>
        <source>Form</source>
        <translation type="unfinished">Lomake</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished">Nimi:</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outputs:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Storage:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ClassificationRuleView</name>
    <message>
        <source>Form</source>
        <translation type="unfinished">Lomake</translation>
    </message>
    <message>
        <source>Conditions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Defect class</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ClassificationRuleWidget</name>
    <message>
        <source>Form</source>
        <translation type="unfinished">Lomake</translation>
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
    <name>OutputButton</name>
    <message>
        <source>Form</source>
        <translation type="unfinished">Lomake</translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished">Nimi</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished">Kesto</translation>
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
        <translation type="unfinished">Lomake</translation>
    </message>
    <message>
        <source>This is the description</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RangeWidget</name>
    <message>
        <source>Form</source>
        <translation type="unfinished">Lomake</translation>
    </message>
</context>
<context>
    <name>RuleClassifierPage</name>
    <message>
        <source>Form</source>
        <translation type="unfinished">Lomake</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Classes</source>
        <translation type="unfinished">Luokat</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished">Palauta</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished">Käytä</translation>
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
    <name>SelectionButton</name>
    <message>
        <source>Form</source>
        <translation type="unfinished">Lomake</translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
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
    <name>TarnClassInfoRowWidget</name>
    <message>
        <source>Set name</source>
        <translation type="unfinished">Aseta nimi</translation>
    </message>
    <message>
        <source>Select color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select data to be stored</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TarnClassInfoView</name>
    <message>
        <source>Undefined</source>
        <translation type="unfinished">Määrittelemätön</translation>
    </message>
    <message>
        <source>Define a new class</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove class?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to remove this class?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TarnClassProperties</name>
    <message>
        <source>Select color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select data to be stored</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TarnClassSelectionDialog</name>
    <message>
        <source>Undefined</source>
        <translation type="unfinished">Määrittelemätön</translation>
    </message>
</context>
<context>
    <name>TarnClassificationRuleView</name>
    <message>
        <source>Remove rule?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to remove the rule?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort rules</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TarnClassificationRuleWidget</name>
    <message>
        <source>Add measurement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select class</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TarnDefectClassifierConfig</name>
    <message>
        <source>Dark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mixed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shade class</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diameter</source>
        <translation type="unfinished">Halkaisija</translation>
    </message>
    <message>
        <source>Area</source>
        <translation type="unfinished">Pinta-ala</translation>
    </message>
    <message>
        <source>Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length</source>
        <translation type="unfinished">Pituus</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance to left product edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance to right product edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lane number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance to left lane edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance to right lane edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished">Tuntematon</translation>
    </message>
    <message>
        <source>Contrast description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diameter description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Area description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat count description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat distance description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>∞</source>
        <translation type="unfinished"></translation>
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
        <source>The outputs were not applied: the engine did not take them.</source>
        <translation>Lähtöjä ei otettu käyttöön: moottori ei hyväksynyt niitä.</translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Until acknowledged</source>
        <translation type="unfinished">Kuittaukseen asti</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TarnRuleClassifierConfig</name>
    <message>
        <source>Rejected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No new class id: the engine did not give one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The classifier was not applied: no engine is connected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The classifier was not applied: the engine did not take it.</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished">Lomake</translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished">Nimi</translation>
    </message>
</context>
</TS>
