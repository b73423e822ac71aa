<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>DefectInfoTableWidget</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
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
</TS>
