#pragma once
// Catching the database layer's errors in a test.

#include <optional>

#include "data/db/connection.h"

// The db::Error that `fn` throws; nothing when it throws none.
template <class Fn>
std::optional<db::Error> errorOf(Fn&& fn) {
    try {
        fn();
    } catch (const db::Error& e) {
        return e;
    }
    return std::nullopt;
}
