"""`python3 -m robust_mis_campaign`: the campaign tool's command line."""

import sys

from robust_mis_campaign.cli import main

sys.exit(main())
