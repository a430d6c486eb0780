# The tests of the Windows build that only a POSIX system can run, left out of its runs
# under wine: zx_posix_only_PROGRAM lists the gtest patterns of the program PROGRAM. (Whole
# sources of such tests are named *_posix_test.cpp and are not built.)

# The XDG folders, HOME, mode 0700 and '/' as the only separator: the Windows build has its
# roaming folder and both separators (tests/pc/windows).
set(zx_posix_only_pc_tests Folders.* Paths.JoinAndSplit
    # The lock file is removed when the lock is given back; on Windows it stays.
    FileLock.HoldsTheHostsLockRoundItsOwn)
set(zx_posix_only_hosttest_runs PlayerFiles.*
    # A display that cannot be opened: Windows always has its desktop.
    HostRuns.NoDisplayIsOneLineAndStatusOne)
set(zx_posix_only_frontend_tests
    # The lock file is gone after the save.
    Hiscore.AResultIsEnteredIntoWhatAnotherCopySavedMeanwhile
    # The message's path joined with '/'.
    ConfigDefault.MissingFileThatCannotBeWrittenIsOneLineMore)
set(zx_posix_only_script_runs_tests
    Run.TwoCopiesEndingTogetherKeepBothResults  # the lock file is gone
    Run.AnOutputThatIsOneOfTheGamesFilesIsRefused)  # the game's file joined with '/'
# The output folder holds nothing but what the game wrote: on Windows the hidden lock file
# stays beside the table (tests/windows/golden.sh compares the Windows program's runs).
set(zx_posix_only_golden_tests Missions/Golden.*)
# Symbolic and hard links made by the tests, and a message's path joined with '/'.
set(zx_posix_only_run_tests OwnFiles.* RunSteps.AWindowedRunWhoseSettingsCannotBeSavedEndsWithStatusOne
    RunTest.OutputsThatCannotBeWrittenGiveOneLineEachAndStatusOne)
# No X display: the box cannot show. On Windows it can.
set(zx_posix_only_sdl_tests StartFailureBoxTest.WithNoDisplayTheBoxFailsAtOnce)
# The mapping lines of the test are Linux's: on Windows they are another platform's.
set(zx_posix_only_controller_tests ControllerTest.MappingsFromTheEnvironmentAndTheFile
    ControllerTest.MappingsTooLargeOrBadAreNamed)
