#pragma once
// Lock records: a small file that a running program keeps locked for as
// long as what it stands for lasts. The lock goes with the program, however
// it ends, so a record nobody holds is known to be left over. The holder
// writes its pid into the record last, once what it stands for is in place.

#include <string>

namespace sys {

enum class RecordHolder {
    None,  // there is no record
    Live,      // a running program holds the record and has named itself in it
    Starting,  // a program has taken the record and is not done yet
    Dead,      // the record is there and nobody holds it
};

RecordHolder HolderOfRecord(const std::string& path);

}  // namespace sys
