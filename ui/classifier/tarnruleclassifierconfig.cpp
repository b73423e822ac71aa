/*
 * Holds a working copy of one engine classifier, its rules and its classes, for editing. reset()
 * loads the copy from the engine, the setters replace parts of it and mark them changed, and
 * save() writes it back and clears the marks once the engine has accepted it. The list of class
 * ids follows the class list position by position and is rebuilt whenever that list is replaced.
 * Failures of save() and of new ids are reported by message and return value, not by exceptions
 * from here.
 */
#include "ui/classifier/tarnruleclassifierconfig.h"

#include "core/classification/tarnruleclassifier.h"
#include "core/tarn.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "gui/application/tarnengineinterface.h"

#include <QMetaObject>
#include <QMetaProperty>

namespace {

// How long an operator message about a failed apply or id stays on screen.
constexpr int messageTime = 10000;

} // namespace

TarnRuleClassifierConfig::TarnRuleClassifierConfig(const QString& name, const TarnPageServices& services)
    : QObject(nullptr)
    , _strName(name)
    , _services(services)
    , _pEngine(services.engine())
{
    reset();
    updateClassIds();
}

TarnRuleClassifierConfig::~TarnRuleClassifierConfig() = default;

void TarnRuleClassifierConfig::tellOperator(const QString& message) const
{
    // The message goes in as an argument, not as the format, so a percent sign in it is printed as
    // it is.
    jivLog("TarnQualonUi", QtWarningMsg, "%s", qPrintable(message));
    _services.sendTextMessage(message, 1, messageTime);
}

// Any name other than "product" selects the defect classifier, so a third name would read and
// write that one too.
QByteArray TarnRuleClassifierConfig::propertyName() const
{
    // "defect" or "product": the engine's two classifiers.
    return _strName == QLatin1String("product") ? QByteArray(TarnEngine::productRuleClassifier)
                                                : QByteArray(TarnEngine::defectRuleClassifier);
}

// Both flags are stored before the signal, so a slot that asks for the state sees the new one.
void TarnRuleClassifierConfig::setChanged(bool rulesChanged, bool classInfosChanged)
{
    _bRulesChanged = rulesChanged;
    _bClassInfosChanged = classInfosChanged;
    emit stateChanged(rulesChanged || classInfosChanged);
}

void TarnRuleClassifierConfig::setClassInfos(const QList<TarnClassInfo>& classInfos)
{
    _lstClassInfos = classInfos;
    updateClassIds();
    // The rules' flag is passed through as it stands; changing the classes must not hide an
    // unsaved change to the rules.
    setChanged(_bRulesChanged, true);
}

void TarnRuleClassifierConfig::setRules(const QList<TarnClassificationRule>& rules)
{
    _lstRules = rules;
    setChanged(true, _bClassInfosChanged);
}

// Entry i is the id of class i. Lookups by id and the test for used ids rely on this, so it has to
// run after each change of the class list.
void TarnRuleClassifierConfig::updateClassIds()
{
    _lstClassIds.clear();
    for (const TarnClassInfo& info : std::as_const(_lstClassInfos))
        _lstClassIds.append(info.classId());
}

TarnClassInfo TarnRuleClassifierConfig::classInfoByIndex(int index) const
{
    // Tested before the range check because the rejected class is made on request and is not
    // looked up in the list. Other indexes outside the list give a default class.
    if (index == Tarn::iRejectedClassIndex)
        return createRejectedClassInfo();
    if (index >= 0 && index < _lstClassInfos.size())
        return _lstClassInfos.at(index);
    return TarnClassInfo();
}

TarnClassInfo TarnRuleClassifierConfig::classInfoByClassId(int classId) const
{
    if (classId == Tarn::iRejectedClassIndex)
        return createRejectedClassInfo();
    // The position in the id list serves as the class index. Of duplicate ids the first one
    // counts, and an unknown id is passed on as index -1.
    return classInfoByIndex(int(_lstClassIds.indexOf(classId)));
}

// Built anew on each call, so the name comes out in the current language.
TarnClassInfo TarnRuleClassifierConfig::createRejectedClassInfo()
{
    TarnClassInfo info;
    info.setClassId(Tarn::iRejectedClassIndex);
    info.setPriority(Tarn::iRejectedClassIndex);
    info.setName(tr("Rejected"));
    return info;
}

// Asks the engine until it gives an id that no class here uses. With ids 1 and 2 in use there are
// up to three attempts, so answers of 1, 2 and 3 return 3. The new id is not recorded here; it
// counts as used once a class carrying it is set.
int TarnRuleClassifierConfig::generateClassId()
{
    // The engine's counter only grows, so each used id costs one call at most; the bound
    // stops an engine that keeps answering with one used id.
    const int attempts = int(_lstClassIds.size()) + 1;
    for (int attempt = 0; attempt < attempts && _pEngine; ++attempt) {
        int id = -1;
        bool invoked = false;
        try {
            // The direct connection runs the slot before the call returns, which a return value
            // needs.
            invoked = QMetaObject::invokeMethod(_pEngine.data(), TarnEngine::Slots::generateUniqueId.name,
                                                Qt::DirectConnection, Q_RETURN_ARG(int, id));
        } catch (const JivException& error) {
            jivLog("TarnQualonUi", QtWarningMsg, "generateUniqueId failed: %s", error.what());
        }
        // Covers a slot that could not be called, an exception caught above and a negative answer;
        // none of them is tried again.
        if (!invoked || id < 0)
            break;
        if (!_lstClassIds.contains(id))
            return id;
    }
    tellOperator(tr("No new class id: the engine did not give one."));
    // No valid id is negative here, so callers can tell failure by the sign.
    return -1;
}

void TarnRuleClassifierConfig::reset()
{
    // Stays default-constructed if there is no engine, the read throws or the property holds
    // another type; the copy is then replaced by this default all the same.
    TarnRuleClassifier classifier;
    if (_pEngine) {
        try {
            const QVariant value = _pEngine->property(propertyName().constData());
            if (value.metaType() == QMetaType::fromType<TarnRuleClassifier>())
                classifier = value.value<TarnRuleClassifier>();
        } catch (const JivException& error) {
            jivLog("TarnQualonUi", QtWarningMsg, "Reading %s failed: %s", propertyName().constData(), error.what());
        }
    }
    _lstRules = classifier.rules();
    _lstClassInfos = classifier.classInfos();
    updateClassIds();
    // Unsaved edits were overwritten above, so neither part counts as changed any more.
    setChanged(false, false);
}

bool TarnRuleClassifierConfig::save()
{
    if (!_pEngine) {
        tellOperator(tr("The classifier was not applied: no engine is connected."));
        return false;
    }
    // Rules and classes go to the engine as one value, even if only one of them was changed.
    const QVariant value = QVariant::fromValue(TarnRuleClassifier(_lstRules, _lstClassInfos));
    // A refusal keeps the edits: they are the operator's until the engine has them.
    if (!_services.writeEngine(propertyName().constData(), value, tr("The classifier was not applied")))
        return false;
    // After the engine took them, so that the views never name classes the engine lacks.
    if (TarnClassCatalogue* catalogue = _services.classCatalogue())
        catalogue->setClassInfos(_strName, _lstClassInfos);
    // Reached only after the engine accepted the value; the earlier returns leave the flags alone,
    // so the edits still count as unsaved.
    setChanged(false, false);
    return true;
}

bool TarnRuleClassifierConfig::save(const QList<TarnClassificationRule>& rules, const QList<TarnClassInfo>& classInfos)
{
    // The copy is replaced before the engine is asked, so after a refusal it holds these new lists
    // and not the previous ones.
    _lstRules = rules;
    _lstClassInfos = classInfos;
    updateClassIds();
    return save();
}
