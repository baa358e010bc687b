"""The --program NAME=PATH arguments that CTest hands to the test scripts."""


def read_programs(args):
    """The programs named in front of the other arguments, and those others."""
    programs = {}
    while args and args[0] == "--program":
        name, _, path = args[1].partition("=")
        programs[name] = path
        args = args[2:]
    return programs, args
