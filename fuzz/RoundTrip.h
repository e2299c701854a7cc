#pragma once

#include "foundation/JsonCoding.h"

#include <QByteArray>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace corbelan::fuzz {

// Stops the run (a finding) when a record's own JSON form does not decode back to the same record.
template <typename Record, typename Decode> void expectRoundTrip(const Record &record, const char *what, Decode decode)
{
    const QByteArray text = toCompactJson(toJson(record));
    try {
        if (decode(parseJsonObject(text, QStringLiteral("round trip"))) == record)
            return;
        std::fprintf(stderr, "%s: its JSON form decodes to another record:\n%s\n", what, text.constData());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: its JSON form does not decode (%s):\n%s\n", what, error.what(), text.constData());
    }
    std::abort();
}

// Decodes `object` as a record; when that succeeds, checks the record's round trip.
template <typename Decode> void decodeAndRoundTrip(const QJsonObject &object, const char *what, Decode decode)
{
    try {
        const auto record = decode(object);
        expectRoundTrip(record, what, decode);
    } catch (const Error &) {
        // Refused input is the expected outcome for most of it.
    }
}

} // namespace corbelan::fuzz
