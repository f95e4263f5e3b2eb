#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// Every test class of a folder registers itself; the folder's executable runs them all.
namespace testing {

using Factory = std::function<std::unique_ptr<QObject>()>;
std::vector<std::pair<const char *, Factory>> &registry();

struct Registration
{
    Registration(const char *name, Factory factory);
};

} // namespace testing

#define TELVARO_TEST(Class)                                                                        \
    static const testing::Registration registration_##Class(                                       \
        #Class, [] { return std::unique_ptr<QObject>(new Class); });
