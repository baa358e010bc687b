// placeholder until the semicolon engine lands
