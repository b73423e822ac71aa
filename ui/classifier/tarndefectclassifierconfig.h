/*
 * TarnDefectClassifierConfig: the configuration of the engine's defect classifier
 * ("defectRuleClassifier"), with what the rule editors need to build defect rules: the
 * catalogue of measurements a rule can test (fourteen built-in ones, then one per output
 * of the engine's custom defect measure, roles 1500 + i), the unit system, the three
 * shade classes (dark, light, mixed: their positions are the shade class numbers), the
 * editor of each measurement and the small display of its alternatives inside a rule.
 *
 * Editors: the shade class and the lane number get toggle grids over exact-match tests;
 * every other role a range editor set up for its unit (in the imperial system lengths show
 * inches, scale 25.4, and areas square inches, scale 645.16; the tests keep millimetres).
 * Displays: the measurement's name above one line per alternative ("low - high", "∞" for
 * an open end, the shade class name) or, for lanes, the lane numbers joined by ", ".
 *
 * Life cycle: everything added here is fixed at construction (the unit system of the
 * default locale, the custom measure's outputs as the engine has them then); retranslate()
 * names the built-in measurements and the shade classes again in the current language.
 * Thread: GUI thread only.
 */
#ifndef TARNDEFECTCLASSIFIERCONFIG_H
#define TARNDEFECTCLASSIFIERCONFIG_H

#include "ui/classifier/tarnruleclassifierconfig.h"

class TarnDefectClassifierConfig : public TarnRuleClassifierConfig
{
    Q_OBJECT

public:
    explicit TarnDefectClassifierConfig(const TarnPageServices& services = TarnPageServices());

    QList<TarnMeasurementInfo> measurements() const override { return _lstMeasurements; }
    TarnDialog* createEditor(int role, TarnOrTest* test, TarnDialog* parent, const QPoint& point,
                             TarnDialog::TargetPosition position) override;
    QWidget* createDisplay(int role, TarnOrTest* test) override;
    void retranslate() override;

    QString unitString(int role) const;
    QString findTitle(int role) const;
    QList<TarnClassInfo> shadeClasses() const { return _lstShadeClasses; }
    bool isMetric() const { return _bMetric; }

private:
    // The fourteen built-in measurements: names in the current language, and roles.
    static QList<QPair<QString, int>> builtInMeasurements();
    static QStringList shadeNames();
    void buildCatalogue();
    QString displayText(int role, const class TarnClassificationTest* test) const;

    QList<TarnMeasurementInfo> _lstMeasurements;
    QList<TarnClassInfo> _lstShadeClasses;
    bool _bMetric = true;
};

#endif // TARNDEFECTCLASSIFIERCONFIG_H
