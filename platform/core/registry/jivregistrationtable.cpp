/*
 * Owns registration objects of different types as uniform rows; destroying a row undoes its
 * registration.
 */
#include "platform/core/registry/jivregistrationtable.h"

JivRegistrationTable::RowBase::~RowBase() = default;

JivRegistrationTable::JivRegistrationTable(const char* module) : _module(module) {}

JivRegistrationTable::JivRegistrationTable(const char* module, Fill fill) : _module(module)
{
    fill(*this);
}

JivRegistrationTable::~JivRegistrationTable()
{
    teardown();
}

void JivRegistrationTable::addPlugin(const char* pluginName)
{
    add<JivClassInfoRegisterer>("plugins", pluginName, nullptr, 0);
}

void JivRegistrationTable::append(std::unique_ptr<RowBase> row)
{
    _rows.push_back(std::move(row));
}

void JivRegistrationTable::teardown()
{
    // Popped one by one because std::vector does not promise to destroy its elements last to
    // first.
    while (!_rows.empty())
        _rows.pop_back();
}
