#pragma once

#include <QString>

// Facts about the workstation that the start-up log and the row of each run record.
namespace HostInfo {

// The operating system: "Windows NT 10.0 (Build 19045)" on Windows, the kernel
// name and its version elsewhere ("Linux 6.1").
QString osVersionText();
// The workstation's network name; empty when the system gives none.
QString computerName();
// Width and height of the primary screen in pixels, joined by the Cyrillic "х".
QString screenText();

} // namespace HostInfo
