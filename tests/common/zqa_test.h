#pragma once
// Registration of Qt Test classes into one executable per test folder.
#include <QObject>
#include <QString>
#include <functional>
#include <map>

namespace zqa {

using TestFactory = std::function<QObject*()>;

inline std::map<QString, TestFactory>& testRegistry()
{
    static std::map<QString, TestFactory> registry;
    return registry;
}

struct TestRegistration {
    TestRegistration(const char* name, TestFactory factory)
    {
        testRegistry()[QString::fromLatin1(name)] = std::move(factory);
    }
};

} // namespace zqa

#define ZQA_TEST_CLASS(Class) \
    static zqa::TestRegistration zqaRegistration_##Class(#Class, [] { return new Class; });
