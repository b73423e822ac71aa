#include "platform/core/registry/jivclassregistry.h"

#include "platform/core/serialization/jivconstcharwrapper.h"

#include <QHash>
#include <algorithm>
#include <cstring>

namespace {

using Table = QHash<JivConstCharWrapper, JivClassInfoRegisterer*>;

Table& table()
{
    // Never destroyed: plug-ins may unregister after jivcore's statics are gone.
    static Table* instance = new Table;
    return *instance;
}

} // namespace

void JivClassRegistry::enter(JivClassInfoRegisterer* info)
{
    // The new entry takes this module's key: the earlier registrant may be unloaded first.
    Table& t = table();
    t.remove(JivConstCharWrapper(info->className()));
    t.insert(JivConstCharWrapper(info->className()), info);
}

void JivClassRegistry::remove(JivClassInfoRegisterer* info)
{
    Table& t = table();
    auto it = t.find(JivConstCharWrapper(info->className()));
    if (it != t.end() && it.value() == info)
        t.erase(it);
}

const JivClassInfoRegisterer* JivClassRegistry::find(const char* className)
{
    const Table& t = table();
    if (t.isEmpty() || !className)
        return nullptr;
    return t.value(JivConstCharWrapper(className), nullptr);
}

QList<QByteArray> JivClassRegistry::classNames(const char* module)
{
    QList<QByteArray> names;
    const Table& t = table();
    for (auto it = t.cbegin(); it != t.cend(); ++it) {
        if (!module || std::strcmp(it.value()->module(), module) == 0)
            names.append(QByteArray(it.value()->className()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

int JivKeel::pointerOffset(const char* superClassName, const char* className)
{
    if (!superClassName || !className)
        return -1;
    const JivClassInfoRegisterer* info = JivClassRegistry::find(className);
    if (!info)
        return -1;
    const JivConstCharWrapper wanted(superClassName);
    int offset = 0;
    // The chain is walked at most once per registered class: a cycle of registrations
    // (a damaged or hostile set of plug-ins) ends the walk instead of looping.
    qsizetype steps = table().size();
    while (info) {
        if (JivConstCharWrapper(info->className()) == wanted)
            return offset;
        if (!info->superClassName() || steps-- <= 0)
            return -1;
        offset += info->pointerOffset();
        if (JivConstCharWrapper(info->superClassName()) == wanted)
            return offset;
        info = JivClassRegistry::find(info->superClassName());
    }
    return -1;
}
