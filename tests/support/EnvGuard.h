#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <string>
#include <vector>

// Changes environment variables for the life of the object and then puts back what was there
// before (the old value, or no variable), so that no test leaves its settings to the next.
class TEnvGuard {
public:
    TEnvGuard() = default;
    TEnvGuard(const char* name, const QByteArray& value) { Set(name, value); }
    TEnvGuard(const TEnvGuard&) = delete;
    TEnvGuard& operator=(const TEnvGuard&) = delete;
    ~TEnvGuard() { Restore(); }

    void Set(const char* name, const QByteArray& value)
    {
        Remember(name);
        qputenv(name, value);
    }
    void Unset(const char* name)
    {
        Remember(name);
        qunsetenv(name);
    }
    // Puts everything back now (latest change undone first).
    void Restore()
    {
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
            if (it->WasSet)
                qputenv(it->Name.c_str(), it->Value);
            else
                qunsetenv(it->Name.c_str());
        }
        FSaved.clear();
    }

private:
    struct TSaved {
        std::string Name;
        bool WasSet;
        QByteArray Value;
    };
    void Remember(const char* name)
    {
        for (const TSaved& s : FSaved)
            if (s.Name == name)
                return;
        FSaved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }

    std::vector<TSaved> FSaved;
};
