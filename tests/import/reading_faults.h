// The faults that the tests' build of robot-import (robot-import-faults, built with
// ROBOT_IMPORT_READING_FAULTS) makes inside its reading of a model, so that the guard's every end
// is tested whatever faults the library itself still has. The fault is named by the environment
// variable ROBOT_IMPORT_FAULT; robot-import itself is built without this file and never reads it.
#pragma once

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The fault that ROBOT_IMPORT_FAULT names, to be made at the start of the model's reading (see
// setReadingFault), or null when it names none:
//   hang         never ends (the time limit ends it);
//   crash        a segmentation fault (SIGSEGV);
//   abort        std::abort, as the library's assertions end it;
//   memory       memory runs out (std::bad_alloc, as operator new reports it);
//   exit         exits with status 1 and says nothing, as a report of UBSan ends the process;
//   exit-at-end  the work goes on to its end, and the process's exit then fails with status 23,
//                as LeakSanitizer ends it when it finds a leak.
void (*readingFaultFromEnvironment())();
