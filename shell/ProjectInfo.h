/*
 * The program's name and version, the number packing 1.2.0 a byte per part.
 */
#pragma once

namespace ProjectInfo
{
    const char* const projectName   = "ov_installer";
    const char* const versionString = "1.2.0";
    const int         versionNumber = 0x10200;
}
