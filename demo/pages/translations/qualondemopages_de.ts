<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DemoHomePage</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>QUALON SIMULATOR</source>
        <translation>QUALON-SIMULATOR</translation>
    </message>
</context>
<context>
    <name>TarnGypsumDemoHomePage</name>
    <message>
        <source>Gypsum Board</source>
        <translation>Gipskartonplatte</translation>
    </message>
    <message>
        <source>In this demonstration, a paper-covered gypsum board is inspected in low-angle frontal illumination before it is cut to sheets. In such an illumination, 3D variations cause detectable changes in brightness. The visual contrast of defects however decreases a bit. Detected defects include dirt, paper folds, holes, missing material, cracked edges, and bumps.</source>
        <translation>In dieser Demonstration wird eine papierummantelte Gipskartonplatte vor dem Schneiden zu Platten unter flachem Auflicht geprüft. In einer solchen Beleuchtung verursachen räumliche Unebenheiten erkennbare Helligkeitsänderungen. Der sichtbare Kontrast der Fehler nimmt dabei etwas ab. Erkannt werden unter anderem Schmutz, Papierfalten, Löcher, fehlendes Material, gebrochene Kanten und Beulen.</translation>
    </message>
</context>
<context>
    <name>TarnNonWovenDemoHomePage</name>
    <message>
        <source>Non-woven fabric</source>
        <translation>Vliesstoff</translation>
    </message>
    <message>
        <source>This demonstration emulates a web of non-woven textile illuminated from its back side. The set-up is in many ways similar to the one used with plastic films. Detected defects include polymer drops, filaments, holes, pulls, metal, etc.</source>
        <translation>Diese Demonstration bildet eine von hinten beleuchtete Vliesstoffbahn nach. Der Aufbau ähnelt in vielem dem für Kunststofffolien. Erkannt werden unter anderem Polymertropfen, Filamente, Löcher, Züge, Metall usw.</translation>
    </message>
</context>
<context>
    <name>TarnPlasticDemoHomePage</name>
    <message>
        <source>Plastic Film</source>
        <translation>Kunststofffolie</translation>
    </message>
    <message>
        <source>This demonstration emulates a back-lit, transcludent film of plastic. In such a setup, defects either attenuate the light that passes through or bend the rays so that they don&apos;t hit the camera. In both cases, defects appear darker than the product. If there is a hole, it will be lighter than the normal background. Other detected defect types include gel, dirt, insects, stretches, folds, etc.</source>
        <translation>Diese Demonstration bildet eine von hinten beleuchtete, durchscheinende Kunststofffolie nach. In einem solchen Aufbau schwächen Fehler das durchtretende Licht oder lenken die Strahlen so ab, dass sie die Kamera nicht treffen. In beiden Fällen erscheinen Fehler dunkler als das Produkt. Ein Loch ist heller als der normale Hintergrund. Weitere erkannte Fehlerarten sind Gel, Schmutz, Insekten, Dehnungen, Falten usw.</translation>
    </message>
</context>
</TS>
