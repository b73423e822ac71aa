/*
 * Turns the rules that match an observation into class tags written back to its data map.
 * classify() collects the class indices, puts them in order without repeats and hands them to
 * tag(), which looks up the class descriptions and combines their ids, levels and channels. Both
 * lists sit in one counted record behind d; the modifying methods detach before they touch it, and
 * load() puts a fresh record in its place. The methods use d without a null check, so any code
 * that replaces it must leave a valid record behind.
 */
#include "core/classification/tarnruleclassifier.h"

#include "core/tarn.h"
#include "core/classification/tarnarchivereadregistry.h"
#include "core/classification/tarnclassificationarchive.h"
#include "core/classification/tarnclassificationtest.h"
#include "core/tarndatamap.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivvariant.h"

#include <algorithm>
#include <vector>

// readFromArchive is left at false, because an archive's table can name only the record that was
// read and not a copy of it. The copy's destructor therefore has nothing to take out of the
// registry.
TarnRuleClassifier::Data::Data(const Data& other)
    : JivSharedD(other), rules(other.rules), classInfos(other.classInfos)
{
}

TarnRuleClassifier::Data::~Data()
{
    // Removes the entry while the record is being destroyed, so that the registry does not keep a
    // pointer to freed memory.
    if (readFromArchive)
        TarnArchiveReadRegistry::remove(this);
}

TarnRuleClassifier::TarnRuleClassifier()
    : d(new Data)
{
}

TarnRuleClassifier::TarnRuleClassifier(const QList<TarnClassificationRule>& rules,
                                       const QList<TarnClassInfo>& classInfos)
    : d(new Data)
{
    d->rules = rules;
    d->classInfos = classInfos;
}

TarnRuleClassifier::TarnRuleClassifier(const TarnRuleClassifier& other) noexcept
    : d(other.d)
{
    d->ref();
}

TarnRuleClassifier& TarnRuleClassifier::operator=(const TarnRuleClassifier& other) noexcept
{
    // Taking the new reference before dropping the old one makes self-assignment work. A sole
    // reference goes from 1 to 2 and back to 1; releasing first would end the record that is about
    // to be taken over.
    other.d->ref();
    d->release();
    d = other.d;
    return *this;
}

TarnRuleClassifier::~TarnRuleClassifier()
{
    d->release();
}

void TarnRuleClassifier::detach()
{
    if (!d->isShared())
        return;
    // The copy is finished before d changes, so if making it throws, the classifier still holds
    // its old record.
    Data* copy = new Data(*d);
    d->release();
    d = copy;
}

TarnClassificationRule TarnRuleClassifier::ruleAt(int index) const
{
    if (index < 0 || index >= d->rules.size()) {
        jivLog("TarnCore", QtWarningMsg, "%s",
               qPrintable(QStringLiteral("TarnRuleClassifier::ruleAt: index %1 outside 0 to %2.")
                              .arg(index).arg(d->rules.size() - 1)));
        return TarnClassificationRule();
    }
    return d->rules.at(index);
}

void TarnRuleClassifier::addRule(TarnClassificationTest* test, int classIndex)
{
    // The rule takes ownership of the test before detach() runs, so the test already has an owner
    // should copying the record fail.
    const TarnClassificationRule rule(test, classIndex);
    detach();
    d->rules.append(rule);
}

void TarnRuleClassifier::addRule(const TarnClassificationRule& rule)
{
    detach();
    d->rules.append(rule);
}

void TarnRuleClassifier::clearRules()
{
    detach();
    d->rules.clear();
}

void TarnRuleClassifier::setRules(const QList<TarnClassificationRule>& rules)
{
    detach();
    d->rules = rules;
}

TarnClassInfo TarnRuleClassifier::classInfo(int index) const
{
    if (index < 0 || index >= d->classInfos.size())
        return TarnClassInfo();
    return d->classInfos.at(index);
}

void TarnRuleClassifier::setClassInfo(int index, const TarnClassInfo& info)
{
    if (index < 0) {
        jivLog("TarnCore", QtWarningMsg, "%s",
               qPrintable(QStringLiteral("TarnRuleClassifier::setClassInfo: negative index %1 ignored.").arg(index)));
        return;
    }
    // Makes the subscript below valid: for index 4 in a list of two, three default descriptions
    // are appended first.
    resizeClassInfoList(index + 1);
    detach();
    d->classInfos[index] = info;
}

void TarnRuleClassifier::resizeClassInfoList(int count)
{
    detach();
    if (count > d->classInfos.size())
        d->classInfos.reserve(count);
    while (d->classInfos.size() < count)
        d->classInfos.append(TarnClassInfo());
}

void TarnRuleClassifier::clearClassInfos()
{
    detach();
    d->classInfos.clear();
}

void TarnRuleClassifier::setClassInfos(const QList<TarnClassInfo>& classInfos)
{
    detach();
    d->classInfos = classInfos;
}

void TarnRuleClassifier::classify(TarnDataMap* map)
{
    // Classification only reads the lists, yet the object gets a record of its own first, even
    // when the map turns out to be null.
    detach();
    if (!map)
        return;
    JivMatrix<int> indices(0, 1);
    indices.reserve(int(d->rules.size()));
    // Every rule is evaluated: an observation can belong to several classes.
    for (const TarnClassificationRule& rule : std::as_const(d->rules))
        if (rule.matches(*map))
            indices.appendRow({rule.classIndex()});
    // tag() handles each row it is given, so a repeated index would list its class twice. Matches
    // giving 3, 1, 3 become 1, 3 here.
    sortAndRemoveDuplicates(indices);
    tag(map, indices);
}

void TarnRuleClassifier::tag(TarnDataMap* map, const JivMatrix<int>& classIndices) const
{
    if (!map)
        return;
    JivMatrix<int> classIds(0, 1);
    JivMatrix<int> outputs(0, 1);
    int storageLevel = -1; // no level yet
    bool forced = false;
    bool outputsAllowed = true;
    const int classCount = int(d->classInfos.size());
    // A matrix without columns may still claim rows; counting none keeps at(r, 0) inside the
    // matrix.
    const int rows = classIndices.columns() > 0 ? classIndices.rows() : 0;
    // From the highest class index down, so that the lowest index's data map is merged last.
    for (int r = rows - 1; r >= 0; --r) {
        const int index = classIndices.at(r, 0);
        // With ascending input this index sorts below those that name classes, so the loop meets
        // it after they have been merged. Returning here drops the ids, channels and level
        // collected so far.
        if (index == Tarn::iRejectedClassIndex) {
            map->setData(Tarn::StorageLevelRole, JivVariant(int(Tarn::Discarded)));
            return;
        }
        if (index < 0 || index >= classCount)
            continue;
        const TarnClassInfo& info = d->classInfos.at(index);
        // Inserting at the top undoes the descending walk: for indices 1 and 3, the id of class 3
        // goes in first and that of class 1 is then placed above it.
        classIds.insertRow(0, {info.classId()});
        // Once a class has forbidden outputs the flag stays false and no further channels are
        // collected.
        if (outputsAllowed)
            outputsAllowed = append(outputs, info.outputChannels());
        // After a forced discard the other levels no longer count, but the loop goes on because
        // the ids and data maps of the remaining classes are still wanted.
        if (!forced) {
            if (info.storageLevel() == Tarn::ForcedDiscard)
                forced = true;
            else if (info.storageLevel() > storageLevel)
                storageLevel = info.storageLevel();
        }
        map->merge(info);
    }
    // The writes from here on follow the merging, so a result written here is not overwritten by a
    // class's own entry under the same role.
    if (!outputsAllowed) {
        map->setData(Tarn::OutputChannelRole, JivVariant());
    } else if (!outputs.isEmpty()) {
        sortAndRemoveDuplicates(outputs);
        map->setData(Tarn::OutputChannelRole, JivVariant(outputs));
    }
    if (forced)
        map->setData(Tarn::StorageLevelRole, JivVariant(int(Tarn::Discarded)));
    else if (storageLevel != -1)
        map->setData(Tarn::StorageLevelRole, JivVariant(storageLevel));
    map->setData(Tarn::ClassificationRole, JivVariant(classIds));
}

bool TarnRuleClassifier::append(JivMatrix<int>& target, const JivMatrix<int>& source)
{
    if (source.isEmpty())
        return true;
    for (int r = 0; r < source.rows(); ++r) {
        const int channel = source.at(r, 0);
        // Rows 4, 7, -1, 9 leave 4 and 7 in the target; 9 is not looked at.
        if (channel == -1)
            return false;
        target.appendRow({channel});
    }
    return true;
}

void TarnRuleClassifier::sortAndRemoveDuplicates(JivMatrix<int>& matrix)
{
    if (matrix.rows() < 2 || matrix.columns() < 1)
        return;
    std::vector<int> values(size_t(matrix.rows()));
    for (int r = 0; r < matrix.rows(); ++r)
        values[size_t(r)] = matrix.at(r, 0);
    std::sort(values.begin(), values.end());
    if (matrix.columns() == 1) {
        // The usual case: rebuild in one go instead of removing row by row.
        values.erase(std::unique(values.begin(), values.end()), values.end());
        matrix = JivMatrix<int>::fromData(int(values.size()), 1, values.data());
        return;
    }
    for (int r = 0; r < matrix.rows(); ++r)
        matrix(r, 0) = values[size_t(r)];
    // Going from the bottom up keeps the rows still to be compared in place when one is removed.
    // For 2, 2, 5 the pair 2 and 5 stays, then the second 2 is dropped.
    for (int i = matrix.rows() - 2; i >= 0; --i)
        if (matrix.at(i, 0) == matrix.at(i + 1, 0))
            matrix.removeRow(i + 1);
}

bool TarnRuleClassifier::operator==(const TarnRuleClassifier& other) const
{
    return d == other.d || (d->rules == other.d->rules && d->classInfos == other.d->classInfos);
}

void TarnRuleClassifier::save(JivGenericOutputArchive& archive) const
{
    TarnClassificationArchive::saveRecord(archive, d, *this, [this](JivGenericOutputArchive& a) {
        // load() consumes the zero byte before each list with readListVersion(), so the two
        // methods have to change together.
        a.writeUInt8(0);
        TarnClassificationRule::saveList(a, d->rules);
        a.writeUInt8(0);
        TarnClassInfo::saveList(a, d->classInfos);
    });
}

void TarnRuleClassifier::load(JivGenericInputArchive& archive)
{
    // The old record goes first; a fresh, empty one keeps the classifier usable whatever
    // happens next.
    Data* fresh = new Data;
    d->release();
    d = fresh;
    // Only a true result is followed by the lists, which are then read in the order save() writes
    // them.
    if (!TarnClassificationArchive::loadRecord(archive, d, *this))
        return;
    TarnClassificationArchive::readListVersion(archive);
    TarnClassificationRule::loadList(archive, d->rules);
    TarnClassificationArchive::readListVersion(archive);
    TarnClassInfo::loadList(archive, d->classInfos);
}

// Made when the library is loaded, removed (but for the Qt meta type) when it is unloaded.
static const TarnClassificationArchive::ValueRegistration<TarnRuleClassifier> registration(TarnClassificationArchive::ruleClassifierName);
