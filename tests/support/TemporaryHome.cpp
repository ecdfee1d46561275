#include "support/TemporaryHome.h"
#include "support/UniqueFolder.h"

#include <cstdlib>

TemporaryHome::TemporaryHome()
{
    if (const char* value = std::getenv ("HOME"))
        previousHome = value;
    if (const char* value = std::getenv ("XDG_CONFIG_HOME"))
    {
        hadXdg = true;
        previousXdg = value;
    }

    home = makeUniqueFolder ("orvanth-home");
    jassert (home.isDirectory());
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
}

TemporaryHome::~TemporaryHome()
{
    setenv ("HOME", previousHome.toRawUTF8(), 1);
    if (hadXdg)
        setenv ("XDG_CONFIG_HOME", previousXdg.toRawUTF8(), 1);
    home.deleteRecursively();
}
