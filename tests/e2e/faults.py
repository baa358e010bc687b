"""The end of a test script that gathers its faults: each printed, then a
summary, and the exit status."""


def finish(faults, summary):
    for fault in faults:
        print("FAIL", fault)
    print(f"{summary}, {len(faults)} faults")
    return 1 if faults else 0
