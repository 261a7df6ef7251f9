/*
 * Checks a profile's CA file; naming none is no problem.
 */
#include "app/profiles/ServerProfile.h"

#include "platform/TrustedAuthorities.h"

QString ServerProfile::caFileProblem() const {
    return caFile.isEmpty() ? QString() : platform::TrustedAuthorities::problemWithFile(caFile);
}
