#pragma once

namespace kelvamor::cfb {

// How closely a file must follow the format's rules. Permissive accepts the harmless deviations
// real files carry and other readers accept; Strict enforces every rule (used to check our own
// writer's output).
enum class Validation { Permissive, Strict };

} // namespace kelvamor::cfb
