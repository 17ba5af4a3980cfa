/*
 * Probes the CPU once for the kernels it can run, keeps that list for good, and holds one
 * process-wide choice that Rows() reads and UseRows() replaces.
 */
#include "erase/StampRows.h"

namespace scr::stamp {
namespace {

std::vector<RowLevel> Detect() {
    std::vector<RowLevel> levels;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    levels.push_back({"sse2", RowsSse2});
    if (__builtin_cpu_supports("sse4.1")) levels.push_back({"sse4.1", RowsSse41});
    if (__builtin_cpu_supports("avx2")) levels.push_back({"avx2", RowsAvx2});
#endif
    return levels;
}

// The first call settles the default; it is null when RowLevels() is empty, as on non-x86 builds.
RowKernel& InUse() {
    static RowKernel kernel = RowLevels().empty() ? nullptr : RowLevels().back().kernel;
    return kernel;
}

}  // namespace

const std::vector<RowLevel>& RowLevels() {
    static const std::vector<RowLevel> levels = Detect();
    return levels;
}

RowKernel Rows() {
    return InUse();
}
void UseRows(RowKernel kernel) {
    InUse() = kernel;
}

}  // namespace scr::stamp
