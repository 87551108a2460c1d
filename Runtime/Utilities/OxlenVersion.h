#pragma once
// OxlenVersion: an engine version string such as "2018.2.0a8" taken apart into major, minor,
// revision, release type and release number, and ordered field by field in that order. Serialized
// files record the version that wrote them; readers compare it with thresholds and with the running
// engine's kCurrentVersion. A plain value: every operation is reentrant.
#include <compare>

#include "Runtime/Core/Containers/FixedArray.h"
#include "Runtime/Core/Containers/String.h"

class OxlenVersion
{
public:
    enum Field
    {
        kMajor,
        kMinor,
        kRevision,
        kReleaseType,
        kReleaseNumber,
        kFieldCount
    };

    // Ordered as the letters are: a < b < f < p < x.
    enum ReleaseType
    {
        kAlpha,
        kBeta,
        kFinal,
        kPatch,
        kExperimental
    };

    typedef fixed_array<unsigned int, kFieldCount> Fields;

    // Every part after the major number may be omitted ("5", "5.4", "5.4.0", "5.4.0f"); an omitted
    // release type is final. Malformed text is logged as an error and keeps the fields read before
    // the fault, the rest 0, so it orders before the same version written correctly.
    explicit OxlenVersion(const char* text);
    explicit constexpr OxlenVersion(const Fields& fields) : m_Fields(fields) {}

    // "major.minor.revision", the release-type letter and the release number ("5.4.0f14").
    core::string ToString() const;
    unsigned int GetField(Field field) const { return m_Fields[field]; }

    friend bool operator==(const OxlenVersion& a, const OxlenVersion& b) = default;
    friend std::strong_ordering operator<=>(const OxlenVersion& a, const OxlenVersion& b) = default;

    // The running engine's version, from the build's version string.
    static const OxlenVersion kCurrentVersion;
    // The build's version string as configured (OXLEN_BUILD_VERSION).
    static const char kCurrentVersionString[];

private:
    Fields m_Fields;
};
