#pragma once

namespace corbelan {

enum class MacFamily { Desktop, Laptop, Mini, Tower, Generic };

} // namespace corbelan
