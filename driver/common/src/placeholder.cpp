// Sources of the settings module arrive with its records.
