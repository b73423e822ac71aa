/*
 * TarnRuleClassifierConfig: the client's editable copy of one of the engine's two rule
 * classifiers, "defect" or "product", read from and written to the engine property
 * "<name>RuleClassifier". Every view and dialog that edits rules and classes works on one
 * such object: it reads and replaces the class list and the rule list, asks for new class
 * ids and for the classes of rules, and uses the three virtual operations to learn which
 * measurements a rule can test and to make the editor and the display of one.
 *
 * Classes: the position of a class in the class list is its class index, the number that
 * rules carry (Tarn::iRejectedClassIndex, -2, rejects); the class-id list mirrors the ids
 * of the class list and is rebuilt whenever the class list is replaced.
 *
 * Change flags: setRules() marks the rules changed, setClassInfos() the classes; reset()
 * and a successful save() clear both. stateChanged(bool) reports the combined flag after
 * each of them, also when it did not change; pages enable Apply and Reset by it.
 *
 * Services: those of its page (TarnPageServices): the engine is the connection's at
 * construction, held guarded; the class catalogue takes the classes of a saved defect
 * classifier; the operator is told through the application. An
 * engine that is gone (connection lost) or was never there reads as an empty classifier,
 * takes no writes (save() fails, the flags stay, the operator is told) and gives no class
 * ids (-1). A failing remote call counts the same way. A write the engine refuses keeps
 * the flags as well, so no edit is lost silently.
 *
 * Class ids: generateClassId() asks the engine's generateUniqueId() until it gives an id
 * that no class of this configuration uses (a fresh engine counts from 0 while preset
 * classes may already use low ids); -1 means no id could be had, and callers refuse to
 * make the class.
 *
 * Life cycle: made parentless by a classifier page, which owns it; a derived class
 * (TarnDefectClassifierConfig, TarnProductClassifierConfig) is what is made. The
 * constructor loads the engine's classifier. Thread: GUI thread only; generateClassId()
 * blocks until the engine answered (a remote round trip for a remote engine).
 */
#ifndef TARNRULECLASSIFIERCONFIG_H
#define TARNRULECLASSIFIERCONFIG_H

#include "core/classification/tarnclassificationrule.h"
#include "core/classification/tarnclassinfo.h"
#include "gui/application/tarnpageservices.h"
#include "gui/toolkit/tarndialog.h"
#include "gui/models/tarnmeasurementinfo.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class TarnOrTest;
class QWidget;

class TarnRuleClassifierConfig : public QObject
{
    Q_OBJECT

public:
    TarnRuleClassifierConfig(const QString& name, const TarnPageServices& services);
    ~TarnRuleClassifierConfig() override;

    QString name() const { return _strName; }
    // The engine taken at construction; null once it is gone.
    QObject* engine() const { return _pEngine; }

    bool hasChanged() const { return _bRulesChanged || _bClassInfosChanged; }
    bool hasRulesChanged() const { return _bRulesChanged; }
    bool hasClassInfosChanged() const { return _bClassInfosChanged; }
    void setChanged(bool rulesChanged, bool classInfosChanged);

    QList<TarnClassInfo> classInfos() const { return _lstClassInfos; }
    QList<TarnClassificationRule> rules() const { return _lstRules; }
    void setClassInfos(const QList<TarnClassInfo>& classInfos);
    void setRules(const QList<TarnClassificationRule>& rules);
    void updateClassIds();

    TarnClassInfo classInfoByIndex(int index) const;
    TarnClassInfo classInfoByClassId(int classId) const;
    static TarnClassInfo createRejectedClassInfo();

    // A class id no class of this configuration has, from the engine; -1 when none.
    int generateClassId();

    void reset();
    // Writes both lists to the engine and, once it took them, to the class catalogue; false
    // (flags kept, the operator told) when there is no engine or it refused the write.
    bool save();
    bool save(const QList<TarnClassificationRule>& rules, const QList<TarnClassInfo>& classInfos);

    virtual QList<TarnMeasurementInfo> measurements() const = 0;
    virtual TarnDialog* createEditor(int role, TarnOrTest* test, TarnDialog* parent, const QPoint& point,
                                     TarnDialog::TargetPosition position) = 0;
    virtual QWidget* createDisplay(int role, TarnOrTest* test) = 0;
    // Names its own texts again in the current language (after a language change).
    virtual void retranslate() {}

signals:
    void stateChanged(bool changed);

private:
    QByteArray propertyName() const;
    // Logged and shown to the operator.
    void tellOperator(const QString& message) const;

    const QString _strName;
    const TarnPageServices _services;
    const QPointer<QObject> _pEngine;
    QList<TarnClassInfo> _lstClassInfos;
    QList<int> _lstClassIds;
    QList<TarnClassificationRule> _lstRules;
    bool _bRulesChanged = false;
    bool _bClassInfosChanged = false;
};

#endif // TARNRULECLASSIFIERCONFIG_H
