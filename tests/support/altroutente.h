#pragma once

#include <unistd.h>

namespace testing {

// Runs as another user (nobody) while it lives when the tests run as root, who may read and write
// anything: so that permissions on files and folders are what they are for an office's user.
// Elsewhere it changes nothing, and the permissions already hold for the user running the tests.
class ComeAltroUtente
{
public:
    ComeAltroUtente()
    {
        if (::geteuid() == 0)
            m_cambiato = ::seteuid(65534) == 0;
    }
    ~ComeAltroUtente()
    {
        if (m_cambiato)
            (void)::seteuid(0);
    }
    ComeAltroUtente(const ComeAltroUtente &) = delete;
    ComeAltroUtente &operator=(const ComeAltroUtente &) = delete;

private:
    bool m_cambiato = false;
};

} // namespace testing
