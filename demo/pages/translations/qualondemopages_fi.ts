<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>DemoHomePage</name>
    <message>
        <source>Form</source>
        <translation>Lomake</translation>
    </message>
    <message>
        <source>QUALON SIMULATOR</source>
        <translation>QUALON-SIMULAATTORI</translation>
    </message>
</context>
<context>
    <name>TarnGypsumDemoHomePage</name>
    <message>
        <source>Gypsum Board</source>
        <translation>Kipsilevy</translation>
    </message>
    <message>
        <source>In this demonstration, a paper-covered gypsum board is inspected in low-angle frontal illumination before it is cut to sheets. In such an illumination, 3D variations cause detectable changes in brightness. The visual contrast of defects however decreases a bit. Detected defects include dirt, paper folds, holes, missing material, cracked edges, and bumps.</source>
        <translation>Tässä esittelyssä tarkastetaan paperipintaista kipsilevyä loivassa etuvalossa ennen sen leikkaamista levyiksi. Tällaisessa valaistuksessa pinnan kolmiulotteiset vaihtelut näkyvät kirkkauden muutoksina. Virheiden näkyvä kontrasti kuitenkin hieman heikkenee. Havaittuja virheitä ovat muun muassa lika, paperin taitteet, reiät, puuttuva materiaali, murtuneet reunat ja kohoumat.</translation>
    </message>
</context>
<context>
    <name>TarnNonWovenDemoHomePage</name>
    <message>
        <source>Non-woven fabric</source>
        <translation>Kuitukangas</translation>
    </message>
    <message>
        <source>This demonstration emulates a web of non-woven textile illuminated from its back side. The set-up is in many ways similar to the one used with plastic films. Detected defects include polymer drops, filaments, holes, pulls, metal, etc.</source>
        <translation>Tämä esittely jäljittelee takaa valaistua kuitukangasrainaa. Järjestely on monin tavoin samanlainen kuin muovikalvoilla. Havaittuja virheitä ovat muun muassa polymeeripisarat, filamentit, reiät, vedot, metalli jne.</translation>
    </message>
</context>
<context>
    <name>TarnPlasticDemoHomePage</name>
    <message>
        <source>Plastic Film</source>
        <translation>Muovikalvo</translation>
    </message>
    <message>
        <source>This demonstration emulates a back-lit, transcludent film of plastic. In such a setup, defects either attenuate the light that passes through or bend the rays so that they don&apos;t hit the camera. In both cases, defects appear darker than the product. If there is a hole, it will be lighter than the normal background. Other detected defect types include gel, dirt, insects, stretches, folds, etc.</source>
        <translation>Tämä esittely jäljittelee takaa valaistua, läpikuultavaa muovikalvoa. Tällaisessa järjestelyssä virheet joko vaimentavat läpi kulkevaa valoa tai taittavat säteet niin, etteivät ne osu kameraan. Kummassakin tapauksessa virheet näkyvät tuotetta tummempina. Reikä on normaalia taustaa vaaleampi. Muita havaittuja virhetyyppejä ovat geeli, lika, hyönteiset, venymät, taitteet jne.</translation>
    </message>
</context>
</TS>
