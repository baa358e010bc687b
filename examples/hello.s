LOG "Hello from the semicolon dialect!";
_str who equ world;
LOG who;
END;
