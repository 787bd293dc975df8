// The delay of the SQL display: 60 ticks of 10 milliseconds after the last
// focus, selection or mark change of the grid.
#pragma once

namespace zemra::ui {

inline constexpr int kSqlDisplayDelayMs = 600;

} // namespace zemra::ui
