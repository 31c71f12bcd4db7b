// A job's JOB_INFO_1W or JOB_INFO_2W record, as GetJobW and EnumJobsW hand it out. Internal
// to winplat.
#pragma once

#include "spooler/info_writer.h"
#include "spooler/store.h"

namespace winplat::spooler {

// Whether the level has a record here (1 and 2).
bool IsJobLevel(DWORD level);
size_t JobRecordSize(DWORD level);

// Lays the job's record out at `base` of the writer's fixed part; `position` is its place in
// its printer's queue, from 1.
void DescribeJob(InfoWriter& writer, size_t base, DWORD level, const JobEntry& job,
                 const std::u16string& driver, DWORD position);

}  // namespace winplat::spooler
