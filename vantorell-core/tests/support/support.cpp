// Test helpers shared by every area live beside this file.
